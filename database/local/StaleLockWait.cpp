#include "database/local/StaleLockWait.h"

#include <chrono>

#include "database/local/FolderLock.h"
#include "database/local/PolledWait.h"

namespace Vaultra {

namespace {

// Each look reads the kernel's list of locks and the folder's files.
const std::chrono::milliseconds kStaleLockLookInterval(100);

}  // namespace

StaleLockWait::StaleLockWait(const std::string& lockFolder)
{
    const PolledWaitEnd end = PollUntil(
        [&] {
            lock_ = Fb::FindStaleLock(lockFolder);
            return lock_.file.empty();
        },
        FolderLock::WaitLimit(), kStaleLockLookInterval);
    if (end == PolledWaitEnd::Stopped)
        outcome_ = Outcome::Stopped;
    else if (end == PolledWaitEnd::TimedOut)
        outcome_ = Outcome::Stale;
}

}  // namespace Vaultra
