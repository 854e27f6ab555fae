/*
 * Takes an exclusive flock lock by polling non-blocking attempts until a steady-clock deadline,
 * with pauses that double from 20 microseconds up to 2 ms. UnlockFile drops the lock and ignores
 * any failure.
 */
#include "common/FileLock.h"

#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace Common {

FileLockResult LockFileWithin(int fd, std::chrono::milliseconds patience)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + patience;
    // Short pauses first: a holder writes one line or renames one file.
    std::chrono::microseconds pause(20);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return FileLockResult::Locked;
        // EINTR is retried like contention; any other error is reported at once rather than waited
        // on.
        if (errno != EWOULDBLOCK && errno != EINTR)
            return FileLockResult::Unsupported;
        // The deadline is checked only after an attempt, so zero patience still tries once.
        if (Clock::now() >= deadline)
            return FileLockResult::Busy;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(2000));
    }
}

void UnlockFile(int fd)
{
    (void)::flock(fd, LOCK_UN);
}

}  // namespace Common
