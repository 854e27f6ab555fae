// Reading the loggers: manual and automatic reading, replication and the
// track export. Not part of the program yet; the actions stay disabled.

#include "app/shell/MainWindow.h"

void MainWindow::readAllObjectsData() {}

void MainWindow::startAutoRead() {}

void MainWindow::stopAutoRead() {}

void MainWindow::readObjectData() {}

void MainWindow::exportTrack() {}

void MainWindow::replicateDatabase() {}

void MainWindow::autoReadTimerTimeout() {}

void MainWindow::readObjects(std::vector<CommonData::Device>&) {}
