#include "database/local/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "common/Paths.h"
#include "database/DatabaseTesting.h"
#include "database/local/PolledWait.h"

namespace Vaultra {

namespace {

std::atomic<long long> waitLimitMs{30000};
// How often a waiting connect looks at the lock and at its stop.
const std::chrono::milliseconds kFolderLookInterval(10);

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
    bool failed = false;
    const PolledWaitEnd end = PollUntil(
        [&] {
            int locked = 0;
            do
                locked = ::flock(fd_, LOCK_EX | LOCK_NB);
            while (locked != 0 && errno == EINTR);
            failed = locked != 0 && errno != EWOULDBLOCK;
            return locked == 0 || failed;
        },
        WaitLimit(), kFolderLookInterval);
    if (end == PolledWaitEnd::Over && !failed) {
        outcome_ = Outcome::Held;
        return;
    }
    if (end == PolledWaitEnd::Stopped)
        outcome_ = Outcome::Stopped;
    else if (end == PolledWaitEnd::TimedOut)
        outcome_ = Outcome::Busy;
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
