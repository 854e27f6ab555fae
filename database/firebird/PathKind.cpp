#include "database/firebird/PathKind.h"

#include <sys/stat.h>

#include <cerrno>

#include "database/firebird/Error.h"

namespace Vaultra {
namespace Fb {

PathKind KindAt(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISREG(info.st_mode))
            return PathKind::File;
        if (S_ISDIR(info.st_mode))
            return PathKind::Folder;
        if (S_ISFIFO(info.st_mode))
            return PathKind::Fifo;
        if (S_ISSOCK(info.st_mode))
            return PathKind::Socket;
        if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
            return PathKind::Device;
        return PathKind::Unknown;
    }
    if (errno != ENOENT)
        return PathKind::Unknown;
    return ::lstat(path.c_str(), &info) == 0 ? PathKind::LinkToNothing : PathKind::Missing;
}

void RefuseWhatIsNoFile(const std::string& path)
{
    const char* what = nullptr;
    switch (KindAt(path)) {
    case PathKind::Folder:
        what = "a folder";
        break;
    case PathKind::Fifo:
        what = "a FIFO";
        break;
    case PathKind::Socket:
        what = "a socket";
        break;
    case PathKind::Device:
        what = "a device node";
        break;
    case PathKind::LinkToNothing:
        what = "a link to no file";
        break;
    default:
        return;
    }
    throw Error(path + " is " + what + ", not a database file");
}

}  // namespace Fb
}  // namespace Vaultra
