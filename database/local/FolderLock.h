#pragma once
// Keeps other processes of this program from attaching to or creating an
// embedded database of the same folder while this one does. The embedded
// engine keeps a file to one process: an attach that opens a file another
// process is still creating makes that creation fail half-way, and the file
// left behind can be neither opened nor created again. An attach to a whole
// file is refused as before; only the moments of attaching and creating are
// taken in turn.

#include <string>

namespace Vaultra {

class FolderLock {
public:
    // Waits for the folder of `databasePath`; holds nothing when the folder
    // cannot be opened (then it is as it was without the lock).
    explicit FolderLock(const std::string& databasePath);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int folder_ = -1;
};

}  // namespace Vaultra
