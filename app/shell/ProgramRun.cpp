#include "app/shell/ProgramRun.h"

#include <QApplication>
#include <QPixmap>
#include <QSplashScreen>
#include <cstdio>
#include <exception>

#include "app/resources/ResourceImages.h"
#include "app/shell/MainLoop.h"
#include "app/shell/MainWindow.h"
#include "app/shell/StartUp.h"
#include "app/shell/TerminationSignals.h"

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
        // close button does; a read by hand stops after the object it reads,
        // an automatic one at the next frame.
        TerminationSignals termination([] { closeEveryWindow(); });
        loadResourceImages();
        applyStyleAndLocale(application);

        QSplashScreen splash(QPixmap(QStringLiteral(":/Resources/splash.png")));
        splash.show();
        splash.showMessage(splashText(), Qt::AlignLeft | Qt::AlignBottom, Qt::black);
        holdSplash(application);

        MainWindow window;
        window.show();
        splash.finish(&window);
        if (shown)
            shown(window);
        return runMainLoop(window);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Quillmark stopped: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "Quillmark stopped on an unknown exception\n");
    }
    return 1;
}
