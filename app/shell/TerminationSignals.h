#pragma once
// SIGINT, SIGTERM and SIGHUP (Ctrl+C, `kill`, the end of a session) as a
// request to close, handed to the application's thread; a second one ends the
// process at once.

#include <QObject>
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

private:
    void takeSignals();
    void readRequests();

    std::function<void()> close_;
    QSocketNotifier* notifier_;
    QTimer* watch_;
};
