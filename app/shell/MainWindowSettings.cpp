// The settings dialog of the main window.

#include "app/shell/MainWindow.h"

void MainWindow::showSettings() {}
