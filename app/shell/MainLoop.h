#pragma once
// The program's event loop over its main window.

class QWidget;

// Runs the application's event loop until the last window closes, and
// returns its exit code. A close that came while the start-up let events
// through (the splash screen waits for the window to show), before the loop
// ran, could not quit it: the loop then ends as soon as it runs. So does one
// asked for by a signal before the window was up.
int runMainLoop(QWidget& mainWindow);

// Closes every window as their close buttons would, and, while a signal's
// end is asked, tries again every 200 ms while one holds its close off: the
// reading dialog does until the object being read is given up.
void closeEveryWindow();
