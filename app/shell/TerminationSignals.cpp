#include "app/shell/TerminationSignals.h"

#include <fcntl.h>
#include <poll.h>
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
// Written by the handler (the signal's number) and by the destructor (0: no
// more), read by the interrupting thread, which waits in poll() for it.
int interruptPipe[2] = {-1, -1};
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
    (void)!::write(interruptPipe[1], &byte, 1);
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

// A pipe of requests: one byte for each, dropped when it came for an earlier
// object that did not take it up.
void openRequestPipe(int (&ends)[2])
{
    if (ends[0] < 0 && ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        ends[0] = ends[1] = -1;
    char bytes[16];
    while (ends[0] >= 0 && ::read(ends[0], bytes, sizeof bytes) > 0) {
    }
}

// The next byte written; 0 when there is no more to wait for.
char nextInterrupt()
{
    pollfd watched{interruptPipe[0], POLLIN, 0};
    for (;;) {
        char byte = 0;
        const ssize_t got = ::read(interruptPipe[0], &byte, 1);
        if (got == 1)
            return byte;
        if (got == 0 || (errno != EAGAIN && errno != EINTR))
            return 0;
        if (::poll(&watched, 1, -1) < 0 && errno != EINTR)
            return 0;
    }
}

void sendInterrupt(char byte)
{
    while (::write(interruptPipe[1], &byte, 1) < 0 && errno == EINTR) {
    }
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> close, std::function<void()> interrupt, QObject* parent)
    : QObject(parent), close_(std::move(close)), interrupt_(std::move(interrupt))
{
    openRequestPipe(requestPipe);
    openRequestPipe(interruptPipe);
    if (interrupt_ && interruptPipe[0] >= 0) {
        interrupter_ = std::thread([this] {
            while (nextInterrupt() != 0)
                interrupt_();
        });
    }
    notifier_ = new QSocketNotifier(requestPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readRequests(); });
    takeSignals();
    watching = true;
    // The Firebird client library puts its own handlers of SIGINT and SIGTERM
    // in place when it attaches its first database; the database library
    // keeps them from shutting the engine down, but a signal would not close
    // the program in order. The program's connections put ours back at once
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
    if (interrupter_.joinable()) {
        sendInterrupt(0);
        interrupter_.join();
    }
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
