#pragma once
// The desktop program from its start to its end: the checks before a display
// is used, the splash screen, the main window and its event loop, and the
// orderly close on the last window or on a termination signal.

#include <functional>

class MainWindow;

// Runs the program and returns its exit code. `shown` runs once the main
// window is up, before the event loop: for the program's own smoke run only.
int runProgram(int argc, char** argv, const std::function<void(MainWindow&)>& shown = {});
