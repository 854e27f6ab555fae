#include "app/views/BackgroundWork.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <exception>
#include <thread>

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
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued to the loop's thread: taken up once the loop runs, even when
        // the work ends before it starts.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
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
