#include "app/shell/ProgramRun.h"

#include <QApplication>
#include <QPixmap>
#include <QSplashScreen>
#include <cstdio>
#include <exception>

#include "app/resources/ResourceImages.h"
#include "app/shell/MainLoop.h"
#include "app/shell/MainWindow.h"
#include "app/shell/ProgramEnd.h"
#include "app/shell/StartUp.h"
#include "app/shell/TerminationSignals.h"
#include "app/views/BackgroundWork.h"
#include "database/CancelOperations.h"
#include "database/WaitStop.h"

namespace {

// What is left once the window is gone and the database closed: on a quiet
// machine a fifth of that.
const std::chrono::milliseconds kTeardownLimit(1000);

}  // namespace

int runProgram(int argc, char** argv, const std::function<void(MainWindow&)>& shown)
{
    const QString noDisplay = missingDisplayMessage();
    if (!noDisplay.isEmpty()) {
        std::fprintf(stderr, "%s\n", noDisplay.toLocal8Bit().constData());
        return 2;
    }
    try {
        QApplication application(argc, argv);
        // Ctrl+C, `kill` and the end of a session close the program as its
        // close button does, and a read, by hand or automatic, is given up at
        // its next attempt. A long query (a report over months), and a call
        // that waits for a remote database's service, is cancelled, so that
        // the application's thread gets back to close.
        TerminationSignals termination([] { closeEveryWindow(); }, [] { Vaultra::CancelOperations(); });
        // So is one that a report begins once the end was asked for.
        setBackgroundWorkInterrupt([] { Vaultra::CancelOperations(); });
        // A connect of the start that waits for the database's folder too.
        Vaultra::WaitStop signalStop(&TerminationSignals::flag());
        loadResourceImages();
        applyStyleAndLocale(application);

        QSplashScreen splash(QPixmap(QStringLiteral(":/Resources/splash.png")));
        splash.show();
        splash.showMessage(splashText(), Qt::AlignLeft | Qt::AlignBottom, Qt::black);
        holdSplash(application);

        int status = 0;
        {
            MainWindow window;
            window.show();
            splash.finish(&window);
            if (shown)
                shown(window);
            status = runMainLoop(window);
            window.shutDown();
        }
        boundProcessEnd(status, kTeardownLimit);
        return status;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Quillmark stopped: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "Quillmark stopped on an unknown exception\n");
    }
    return 1;
}
