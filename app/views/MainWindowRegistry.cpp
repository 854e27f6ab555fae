/*
 * Holds the registered main window in a QPointer, so mainWindow() gives null once that object is
 * destroyed.
 */
#include "app/views/MainWindowRegistry.h"

#include <QPointer>

namespace {

QPointer<QObject>& registered()
{
    static QPointer<QObject> window;
    return window;
}

}  // namespace

void registerMainWindow(QObject* window)
{
    registered() = window;
}

QObject* mainWindow()
{
    return registered().data();
}
