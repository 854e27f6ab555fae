#pragma once
// Keeps other processes of this program from attaching to or creating an
// embedded database of the same folder while this one does. The embedded
// engine keeps a file to one process: an attach that opens a file another
// process is still creating makes that creation fail half-way, and the file
// left behind can be neither opened nor created again. An attach to a whole
// file is refused as before; only the moments of attaching and creating are
// taken in turn.

#include <chrono>
#include <string>

namespace Vaultra {

class FolderLock {
public:
    enum class Outcome {
        Held,        // the folder is this process's until the lock goes
        Unlockable,  // the folder cannot be opened or locked: as without the lock
        Busy,        // another process held it for the whole wait
        Stopped,     // the calling thread's WaitStop came first
    };

    // Waits for the folder of `databasePath`, at most the wait limit, and
    // only until the calling thread's WaitStop holds true.
    explicit FolderLock(const std::string& databasePath);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    Outcome Result() const { return outcome_; }
    // Whether attaching or creating may go on.
    bool MayProceed() const { return outcome_ == Outcome::Held || outcome_ == Outcome::Unlockable; }
    // The folder as opened, for messages.
    const std::string& Folder() const { return folder_; }

    // How long a connect waits for another process to let go of the folder:
    // 30 s unless a test says otherwise.
    static std::chrono::milliseconds WaitLimit();
    static void SetWaitLimit(std::chrono::milliseconds limit);

private:
    std::string folder_;
    int fd_ = -1;
    Outcome outcome_ = Outcome::Unlockable;
};

}  // namespace Vaultra
