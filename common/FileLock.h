#pragma once
// An exclusive lock on an open file (flock), kept apart between the open files
// of this process and of others. Holders keep it for a moment only, so it is
// waited for only so long: one that stopped while holding it must not stop
// the program's work.

#include <chrono>

namespace Common {

enum class FileLockResult {
    Locked,
    Busy,         // another holder still had it when the patience ran out
    Unsupported,  // the filesystem keeps no such locks
};

// Takes the lock of the file open as `fd`, waiting at most `patience` while
// another holds it.
FileLockResult LockFileWithin(int fd, std::chrono::milliseconds patience);
void UnlockFile(int fd);

}  // namespace Common
