#pragma once
// SIGINT, SIGTERM and SIGHUP (Ctrl+C, `kill`, the end of a session) as a
// request to close, handed to the application's thread; a second one ends the
// process at once. A thread of its own acts on the request at once too, since
// the application's thread may be blocked in a long call.

#include <QObject>
#include <atomic>
#include <functional>
#include <thread>

class QSocketNotifier;
class QTimer;

class TerminationSignals : public QObject {
public:
    // `close` runs on the application's thread, once per request; `interrupt`
    // on a thread of its own at the request, whatever the application's thread
    // is doing (it must be safe on any thread).
    explicit TerminationSignals(std::function<void()> close, std::function<void()> interrupt = {},
                                QObject* parent = nullptr);
    ~TerminationSignals() override;

    // True once a signal came, whether or not `close` has run yet, while the
    // object lives.
    static bool requested();
    // The same as a flag, for waits that look at it themselves.
    static const std::atomic<bool>& flag();
    // Puts the handlers back while an object lives. The Firebird client
    // library puts its own in place when it attaches its first database; a
    // signal then would not close the program in order. Every connection of
    // the program calls this.
    static void takeBack();

private:
    void readRequests();

    std::function<void()> close_;
    std::function<void()> interrupt_;
    std::thread interrupter_;
    QSocketNotifier* notifier_;
    QTimer* watch_;
};
