#include "app/shell/MainLoop.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "app/shell/TerminationSignals.h"

int runMainLoop(QWidget& mainWindow)
{
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, qApp, &QCoreApplication::quit, Qt::UniqueConnection);
    QPointer<QWidget> window(&mainWindow);
    QTimer::singleShot(0, qApp, [window] {
        if (TerminationSignals::requested())
            QApplication::closeAllWindows();
        if (!window || !window->isVisible())
            QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}
