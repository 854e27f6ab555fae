#include "app/shell/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace {

const int Signals[] = {SIGINT, SIGTERM, SIGHUP};

// Written by the handler, read on the application's thread.
int requestPipe[2] = {-1, -1};
// Lock-free, so safe in a handler; taken whole, since two threads may each
// take one of two signals at once.
std::atomic<bool> signalled{false};
// Whether a TerminationSignals object lives.
std::atomic<bool> watching{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the handler needs a lock-free flag");

void onSignal(int number)
{
    if (signalled.exchange(true)) {
        // Asked twice: no more waiting for an orderly close.
        std::signal(number, SIG_DFL);
        std::raise(number);
        return;
    }
    const int saved = errno;
    const char byte = char(number);
    (void)!::write(requestPipe[1], &byte, 1);
    errno = saved;
}

bool ours(int number)
{
    struct sigaction current {};
    return sigaction(number, nullptr, &current) == 0 && current.sa_handler == onSignal;
}

void takeSignals()
{
    for (int number : Signals) {
        if (ours(number))
            continue;
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(number, &action, nullptr);
    }
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> close, QObject* parent)
    : QObject(parent), close_(std::move(close))
{
    if (requestPipe[0] < 0 && ::pipe2(requestPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        requestPipe[0] = requestPipe[1] = -1;
    notifier_ = new QSocketNotifier(requestPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readRequests(); });
    takeSignals();
    watching = true;
    // The Firebird client library puts its own handlers of SIGINT and SIGTERM
    // in place when it attaches its first database; they only shut its
    // attachments down. The program's connections put ours back at once
    // (takeBack); this catches an attachment made elsewhere.
    watch_ = new QTimer(this);
    connect(watch_, &QTimer::timeout, this, [] { takeSignals(); });
    watch_->start(1000);
}

TerminationSignals::~TerminationSignals()
{
    watching = false;
    for (int number : Signals)
        std::signal(number, SIG_DFL);
    signalled = false;
}

bool TerminationSignals::requested()
{
    return signalled;
}

const std::atomic<bool>& TerminationSignals::flag()
{
    return signalled;
}

void TerminationSignals::takeBack()
{
    if (watching)
        takeSignals();
}

void TerminationSignals::readRequests()
{
    char bytes[16];
    bool any = false;
    while (::read(requestPipe[0], bytes, sizeof bytes) > 0)
        any = true;
    if (any && close_)
        close_();
}
