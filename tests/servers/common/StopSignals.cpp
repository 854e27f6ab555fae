#include "tests/servers/common/StopSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace TestServers {

namespace {

int stopPipe[2] = {-1, -1};
// Lock-free, so safe in a handler; taken whole, since two threads may each
// take one of two signals at once.
std::atomic<bool> stopping{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the handler needs a lock-free flag");

void OnSignal(int number)
{
    if (stopping.exchange(true)) {
        std::signal(number, SIG_DFL);
        std::raise(number);
        return;
    }
    const int saved = errno;
    const char byte = char(number);
    (void)!::write(stopPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

void CatchStopSignals()
{
    if (stopPipe[0] < 0 && ::pipe2(stopPipe, O_CLOEXEC) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGINT, SIGTERM, SIGHUP})
        sigaction(number, &action, nullptr);
}

void WaitForStopSignal()
{
    if (stopPipe[0] < 0) {
        for (;;)
            pause();
    }
    char byte = 0;
    while (::read(stopPipe[0], &byte, 1) < 0 && errno == EINTR) {
    }
}

}  // namespace TestServers
