#include "database/firebird/EngineFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "database/firebird/LockFolder.h"

namespace Vaultra {
namespace Fb {

namespace {

std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

bool InFolder(const std::string& path, const std::string& folder)
{
    return !folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

std::string Target(const std::string& link)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    return length > 0 ? std::string(target, size_t(length)) : std::string();
}

}  // namespace

void KeepEngineFilesFromChildren(const std::string& database)
{
    const std::string lockFolder = RealPath(EngineLockFolder());
    struct stat databaseFile {};
    const bool haveDatabase = ::stat(database.c_str(), &databaseFile) == 0;
    DIR* descriptors = ::opendir("/proc/self/fd");
    if (!descriptors)
        return;
    while (const dirent* entry = ::readdir(descriptors)) {
        if (entry->d_name[0] == '.')
            continue;
        const int fd = std::atoi(entry->d_name);
        struct stat file {};
        if (fd == ::dirfd(descriptors) || ::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode))
            continue;
        const bool ofDatabase =
            haveDatabase && file.st_dev == databaseFile.st_dev && file.st_ino == databaseFile.st_ino;
        if (!ofDatabase && !InFolder(Target("/proc/self/fd/" + std::string(entry->d_name)), lockFolder))
            continue;
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0 && (flags & FD_CLOEXEC) == 0)
            ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
    ::closedir(descriptors);
}

}  // namespace Fb
}  // namespace Vaultra
