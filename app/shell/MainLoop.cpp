#include "app/shell/MainLoop.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "app/shell/TerminationSignals.h"

int runMainLoop(QWidget& mainWindow)
{
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, qApp, &QCoreApplication::quit, Qt::UniqueConnection);
    QPointer<QWidget> window(&mainWindow);
    QTimer::singleShot(0, qApp, [window] {
        if (TerminationSignals::requested())
            closeEveryWindow();
        if (!window || !window->isVisible())
            QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}

void closeEveryWindow()
{
    QApplication::closeAllWindows();
    const QWidgetList windows = QApplication::topLevelWidgets();
    const bool held = std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
        return window->isWindow() && window->isVisible() && window->windowType() != Qt::Popup &&
               window->windowType() != Qt::ToolTip;
    });
    // Not beyond the end asked for: windows of a later run are not its.
    if (held && TerminationSignals::requested())
        QTimer::singleShot(200, qApp, [] { closeEveryWindow(); });
}
