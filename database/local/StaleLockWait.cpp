#include "database/local/StaleLockWait.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "database/WaitStop.h"
#include "database/local/FolderLock.h"

namespace Vaultra {

namespace {

using Clock = std::chrono::steady_clock;

// Each look reads the kernel's list of locks and the folder's files.
const std::chrono::milliseconds kPollInterval(100);

}  // namespace

StaleLockWait::StaleLockWait(const std::string& lockFolder)
{
    const Clock::time_point deadline = Clock::now() + FolderLock::WaitLimit();
    for (;;) {
        lock_ = Fb::FindStaleLock(lockFolder);
        if (lock_.file.empty())
            return;
        if (WaitStop::Requested()) {
            outcome_ = Outcome::Stopped;
            return;
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            outcome_ = Outcome::Stale;
            return;
        }
        std::this_thread::sleep_for(std::min<Clock::duration>(kPollInterval, deadline - now));
    }
}

}  // namespace Vaultra
