// Quillmark: the desktop program of the telemetry system.

#include "app/shell/ProgramRun.h"

int main(int argc, char** argv)
{
    return runProgram(argc, argv);
}
