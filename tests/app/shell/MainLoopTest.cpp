// How the program ends: its event loop over the main window and the signals
// that close it, on the offscreen platform.

#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <csignal>

#include "app/shell/MainLoop.h"
#include "app/shell/TerminationSignals.h"
#include "tests/support/TempFolder.h"

namespace {

// A loop that does not end by itself is ended here, with an exit code that
// no test expects.
const int Stuck = 99;

int runGuarded(QWidget& window)
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(Stuck); });
    guard.start(10000);
    return runMainLoop(window);
}

// The splash screen lets events through while it waits for the window: a
// close request handled there came before the loop could be quit.
TEST(MainLoopTest, WindowClosedBeforeTheLoopRanEndsItAtOnce)
{
    QWidget window;
    window.show();
    window.close();
    EXPECT_EQ(runGuarded(window), 0);
}

TEST(MainLoopTest, SignalBeforeTheWindowWasUpClosesItOnceTheLoopRuns)
{
    TerminationSignals termination([] { QApplication::closeAllWindows(); });
    std::raise(SIGTERM);
    QWidget window;
    window.show();
    EXPECT_EQ(runGuarded(window), 0);
    EXPECT_FALSE(window.isVisible());
}

TEST(MainLoopTest, SignalWhileRunningClosesOnTheApplicationThread)
{
    bool onApplicationThread = false;
    TerminationSignals termination([&] {
        onApplicationThread = QThread::currentThread() == qApp->thread();
        QApplication::closeAllWindows();
    });
    QWidget window;
    window.show();
    QTimer::singleShot(100, [] { std::raise(SIGHUP); });
    EXPECT_EQ(runGuarded(window), 0);
    EXPECT_TRUE(onApplicationThread);
    EXPECT_FALSE(window.isVisible());
}

TEST(MainLoopTest, EachSignalAsksToClose)
{
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
        EXPECT_EXIT(
            {
                TerminationSignals termination([] { QCoreApplication::exit(7); });
                std::raise(number);
                std::exit(QCoreApplication::exec());
            },
            ::testing::ExitedWithCode(7), "")
            << "signal " << number;
    }
}

TEST(MainLoopTest, SecondSignalEndsTheProcessAtOnce)
{
    EXPECT_EXIT(
        {
            TerminationSignals termination([] {});
            std::raise(SIGINT);
            std::raise(SIGTERM);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

}  // namespace

int main(int argc, char** argv)
{
    // Test discovery runs the program without the test's environment.
    TestSupport::ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The death tests' children start afresh rather than forking a process
    // that runs Qt's threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
