#pragma once
// The program's one main window, registered by the shell at start-up before
// any view exists. Views reach it only through Qt signatures: its signal
// settingsChanged() and its slot reportSaved(const Report&).

class QObject;

// Null unregisters. The registered object must outlive every view.
void registerMainWindow(QObject* window);
QObject* mainWindow();
