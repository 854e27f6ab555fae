#include "database/remote/common/SigpipeHeld.h"

#include <pthread.h>

#include <csignal>
#include <ctime>

namespace Vaultra {
namespace Remote {

namespace {

sigset_t PipeSignalOnly()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
}

bool PipeSignalPending()
{
    sigset_t pending;
    return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

}  // namespace

SigpipeHeld::SigpipeHeld()
{
    const sigset_t pipe = PipeSignalOnly();
    sigset_t before;
    if (pthread_sigmask(SIG_BLOCK, &pipe, &before) != 0) {
        heldBefore_ = true;  // nothing was changed: nothing to undo
        return;
    }
    heldBefore_ = sigismember(&before, SIGPIPE) == 1;
    pendingBefore_ = PipeSignalPending();
}

SigpipeHeld::~SigpipeHeld()
{
    if (heldBefore_)
        return;
    const sigset_t pipe = PipeSignalOnly();
    if (!pendingBefore_ && PipeSignalPending()) {
        const timespec now{};
        sigtimedwait(&pipe, nullptr, &now);
    }
    pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
}

}  // namespace Remote
}  // namespace Vaultra
