#include "database/local/NewDatabaseFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "database/firebird/UnwrittenFile.h"

namespace Vaultra {

std::string CreationName(const std::string& path)
{
    return path + ".creating";
}

bool PutInPlace(const std::string& made, const std::string& path)
{
    if (::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // A file system that cannot refuse to replace in a rename: a second name
    // cannot replace either.
    if ((errno == EINVAL || errno == ENOSYS) && ::link(made.c_str(), path.c_str()) == 0) {
        ::unlink(made.c_str());
        return true;
    }
    if (errno != EEXIST)
        return false;
    const Fb::UnwrittenFile left(path);
    if (!left.NoPageWritten()) {
        errno = EEXIST;
        return false;
    }
    // Exchanged, the file that stood at the path is at hand under `made`:
    // only the file judged goes, never one put there since.
    if (::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) != 0) {
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        return left.StillAt(path) && ::rename(made.c_str(), path.c_str()) == 0;
    }
    if (left.StillAt(made)) {
        ::unlink(made.c_str());
        return true;
    }
    (void)::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE);
    errno = EEXIST;
    return false;
}

}  // namespace Vaultra
