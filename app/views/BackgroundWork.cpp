#include "app/views/BackgroundWork.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "app/reports/ComputationStop.h"

namespace {

std::function<void()>& workInterrupt()
{
    static std::function<void()> interrupt;
    return interrupt;
}

// runInBackground calls waiting on the application's thread.
int waiting = 0;

// The operator's input while the application's thread waits for work:
// dropped, as a modal waiting notice drops the input to the window it
// blocks, so that nothing starts other work meanwhile. Everything else goes
// on, close requests too (closing every window sends them itself); the
// program takes the main window's before Qt does (WindowCloseRequests).
class InputDrop : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::InputMethod:
            return true;
        default:
            return false;
        }
    }
};

// How often the interrupt is made again: the work may begin another wait
// after one was ended.
const std::chrono::milliseconds kInterruptAgain(50);

long long monotonicMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

}  // namespace

void runInBackground(const std::function<void()>& work)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread()) {
        work();
        return;
    }
    QEventLoop loop;
    std::exception_ptr failure;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread worker([&] {
        VariableLibrary::setComputationStopFlag(&stop);
        try {
            work();
        } catch (const VariableLibrary::ComputationStopped&) {
            // Asked for below: the program is ending.
        } catch (...) {
            failure = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        ended.notify_all();
        // Queued to the loop's thread: taken up once the loop runs, even when
        // the work ends before it starts.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    // Not ExcludeUserInputEvents: Qt would hold the window manager's close
    // request back with the input, out of the program's reach.
    InputDrop inputDrop;
    application->installEventFilter(&inputDrop);
    ++waiting;
    loop.exec();
    --waiting;
    application->removeEventFilter(&inputDrop);
    // The loop ends before the work only when the application quits, which
    // ends every loop: the rest of the work is not wanted then.
    stop = true;
    if (workInterrupt()) {
        std::unique_lock<std::mutex> lock(mutex);
        while (!done) {
            lock.unlock();
            workInterrupt()();
            lock.lock();
            ended.wait_for(lock, kInterruptAgain, [&] { return done; });
        }
    }
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

bool waitingForBackgroundWork()
{
    return waiting > 0;
}

void setBackgroundWorkInterrupt(std::function<void()> interrupt)
{
    workInterrupt() = std::move(interrupt);
}

EventPump::EventPump(int intervalMs) : intervalMs_(intervalMs) {}

void EventPump::poll()
{
    const long long now = monotonicMs();
    if (last_ >= 0 && now - last_ < intervalMs_)
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    last_ = monotonicMs();
}
