// Writes the desktop-form reports of the plug-in's tests into a folder, for
// the end-to-end test under wine.
#include <cstdio>

#include "tests/installer-plugin/DesktopReports.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    if (!PlinstoTests::WriteDesktopReports(argv[1])) {
        std::fprintf(stderr, "cannot write the reports into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
