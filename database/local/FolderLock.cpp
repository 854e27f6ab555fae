#include "database/local/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "common/Paths.h"

namespace Vaultra {

FolderLock::FolderLock(const std::string& databasePath)
{
    // A lock on the folder itself, not on a file of ours beside the database:
    // it leaves nothing behind and needs no right to write there.
    folder_ = ::open(Common::FolderToOpen(databasePath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0)
        return;
    int result;
    do
        result = ::flock(folder_, LOCK_EX);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(folder_);
        folder_ = -1;
    }
}

FolderLock::~FolderLock()
{
    if (folder_ >= 0)
        ::close(folder_);
}

}  // namespace Vaultra
