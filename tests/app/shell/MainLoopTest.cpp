// How the program ends: its event loop over the main window, the signals
// that close it, on the offscreen platform, and the end of the process.

#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "app/shell/LetGoThreads.h"
#include "app/shell/MainLoop.h"
#include "app/shell/ProgramEnd.h"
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

// The application's thread may be blocked in a long call (a report's query)
// that only another thread can end: that thread acts on the signal at once.
TEST(MainLoopTest, SignalInterruptsOnAThreadOfItsOwnWhileTheApplicationThreadWaits)
{
    std::mutex mutex;
    std::condition_variable interrupted;
    std::thread::id interruptedOn;
    int interrupts = 0;
    TerminationSignals termination([] {},
                                   [&] {
                                       std::lock_guard<std::mutex> lock(mutex);
                                       interruptedOn = std::this_thread::get_id();
                                       ++interrupts;
                                       interrupted.notify_all();
                                   });
    std::raise(SIGTERM);
    // No event is processed meanwhile; the wait is bounded only against a hang.
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(interrupted.wait_for(lock, std::chrono::minutes(1), [&] { return interrupts > 0; }));
    EXPECT_NE(interruptedOn, std::this_thread::get_id());
    EXPECT_EQ(interrupts, 1);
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

// Once the program's own work is done, the teardown of Qt and the libraries
// gets only so long (here an exit step never ends), and the
// process ends with the program's status all the same.
TEST(ProgramEndTest, TheTeardownIsBounded)
{
    EXPECT_EXIT(
        {
            std::atexit([] {
                for (;;)
                    ::pause();
            });
            boundProcessEnd(7, std::chrono::milliseconds(100));
            std::exit(7);
        },
        ::testing::ExitedWithCode(7), "");
}

// With a thread let go, nothing may be torn down under it: the process ends
// at once, without its exit steps.
TEST(ProgramEndTest, AThreadLetGoEndsTheProcessAtOnce)
{
    EXPECT_EXIT(
        {
            std::atexit([] { std::_Exit(9); });
            QThread* stuck = QThread::create([] {
                for (;;)
                    ::pause();
            });
            stuck->start();
            const bool ended = endedOrLetGo(*stuck, std::chrono::milliseconds(10));
            boundProcessEnd(ended ? 8 : 5, std::chrono::minutes(1));
            std::exit(0);
        },
        ::testing::ExitedWithCode(5), "");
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
