#pragma once
// SIGINT, SIGTERM and SIGHUP (Ctrl+C, `kill`, the end of a session) as a
// request to close, handed to the application's thread; a second one ends the
// process at once.

#include <QObject>
#include <atomic>
#include <functional>

class QSocketNotifier;
class QTimer;

class TerminationSignals : public QObject {
public:
    // `close` runs on the application's thread, once per request.
    explicit TerminationSignals(std::function<void()> close, QObject* parent = nullptr);
    ~TerminationSignals() override;

    // True once a signal came, whether or not `close` has run yet, while the
    // object lives.
    static bool requested();
    // The same as a flag, for waits that look at it themselves.
    static const std::atomic<bool>& flag();
    // Puts the handlers back while an object lives. The Firebird client
    // library puts its own in place when it attaches its first database; a
    // signal then would shut the database down under the program instead of
    // closing it in order. Every connection of the program calls this.
    static void takeBack();

private:
    void readRequests();

    std::function<void()> close_;
    QSocketNotifier* notifier_;
    QTimer* watch_;
};
