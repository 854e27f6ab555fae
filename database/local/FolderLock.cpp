#include "database/local/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>

#include "common/Paths.h"
#include "database/DatabaseTesting.h"
#include "database/WaitStop.h"

namespace Vaultra {

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<long long> waitLimitMs{30000};
// How often a waiting connect looks at the lock and at its stop.
const std::chrono::milliseconds kPollInterval(10);

}  // namespace

FolderLock::FolderLock(const std::string& databasePath) : folder_(Common::FolderToOpen(databasePath))
{
    // A lock on the folder itself, not on a file of ours beside the database:
    // it leaves nothing behind and needs no right to write there.
    fd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    // Polled rather than blocking: a copy that hangs while it attaches, or
    // any process that holds the folder, must not stall this one for good.
    const Clock::time_point deadline = Clock::now() + WaitLimit();
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            outcome_ = Outcome::Held;
            return;
        }
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            break;
        if (WaitStop::Requested()) {
            outcome_ = Outcome::Stopped;
            break;
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            outcome_ = Outcome::Busy;
            break;
        }
        std::this_thread::sleep_for(std::min<Clock::duration>(kPollInterval, deadline - now));
    }
    ::close(fd_);
    fd_ = -1;
}

FolderLock::~FolderLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::chrono::milliseconds FolderLock::WaitLimit()
{
    return std::chrono::milliseconds(waitLimitMs.load());
}

void FolderLock::SetWaitLimit(std::chrono::milliseconds limit)
{
    waitLimitMs = limit.count();
}

namespace Testing {

void SetFolderWaitLimit(unsigned milliseconds)
{
    FolderLock::SetWaitLimit(std::chrono::milliseconds(milliseconds));
}

}  // namespace Testing

}  // namespace Vaultra
