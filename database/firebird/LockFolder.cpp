#include "database/firebird/LockFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "common/Paths.h"

namespace Vaultra {
namespace Fb {

namespace {

const char* const kLockVariable = "FIREBIRD_LOCK";

bool IsOwnFolder(const std::string& path)
{
    struct stat info {};
    return !path.empty() && path[0] == '/' && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid();
}

// Makes the missing folders of `path`; the last one for the user alone.
bool MakeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const bool last = slash == std::string::npos;
        const std::string prefix = path.substr(0, slash);
        if (::mkdir(prefix.c_str(), last ? 0700 : 0755) != 0 && errno != EEXIST)
            return false;
        if (last)
            return true;
    }
}

struct ChooseAtLoad {
    ChooseAtLoad() { ChooseLockFolder(); }
} chooseAtLoad;

}  // namespace

std::string OwnLockFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && IsOwnFolder(runtime))
        return std::string(runtime) + "/firebird";
    return Common::MakerFilePath(Common::GetAppDataFolder(), "firebird-lock");
}

void ChooseLockFolder()
{
    static std::once_flag chosen;
    std::call_once(chosen, [] {
        if (std::getenv(kLockVariable))
            return;
        const std::string folder = OwnLockFolder();
        // Without a folder of its own the engine keeps its default.
        if (folder.empty() || !MakeFolders(folder))
            return;
        ::setenv(kLockVariable, folder.c_str(), 0);
    });
}

}  // namespace Fb
}  // namespace Vaultra
