#include "database/firebird/EngineSignals.h"

#include <ibase.h>
#include <signal.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <mutex>

namespace Vaultra {
namespace Fb {

namespace {

std::atomic<unsigned> refused{0};

// Asked by the engine before it shuts down; any other reason (the process's
// exit) goes ahead.
int RefuseSignalShutdown(const int reason, const int, void*)
{
    if (reason != fb_shutrsn_signal)
        return 0;
    ++refused;
    return 1;
}

// The default action, which the engine's handlers would drop: the engine
// calls this from its own handler, the signal stays blocked until that
// returns, and then ends the process as the default does.
void EndAsByDefault(int number)
{
    std::signal(number, SIG_DFL);
    std::raise(number);
}

void KeepDefaultEnd(int number)
{
    struct sigaction current {};
    if (sigaction(number, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
        current.sa_handler != SIG_DFL)
        return;
    struct sigaction action {};
    action.sa_handler = EndAsByDefault;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
}

}  // namespace

void KeepEngineThroughSignals()
{
    static std::once_flag kept;
    std::call_once(kept, [] {
        // Before any call of the client library, which may put the engine's
        // handlers in place: they then find this one and call it.
        for (int number : {SIGINT, SIGTERM})
            KeepDefaultEnd(number);
        ISC_STATUS_ARRAY status;
        if (fb_shutdown_callback(status, RefuseSignalShutdown, fb_shut_confirmation, nullptr) != 0)
            std::fprintf(stderr, "Firebird: a signal would shut the embedded engine down\n");
    });
}

unsigned RefusedSignalShutdowns()
{
    return refused;
}

}  // namespace Fb
}  // namespace Vaultra
