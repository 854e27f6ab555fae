#include "app/views/BackgroundWork.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <exception>
#include <thread>

#include "app/reports/ComputationStop.h"

namespace {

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
    std::thread worker([&] {
        VariableLibrary::setComputationStopFlag(&stop);
        try {
            work();
        } catch (const VariableLibrary::ComputationStopped&) {
            // Asked for below: the program is ending.
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued to the loop's thread: taken up once the loop runs, even when
        // the work ends before it starts.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop ends before the work only when the application quits, which
    // ends every loop: the rest of the work is not wanted then.
    stop = true;
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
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
