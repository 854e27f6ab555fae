#pragma once
// What stands at a local database path. The embedded engine opens whatever
// it finds there: a FIFO holds an open for good, a device node is read as if
// it were a file. Only a regular file (or a link to one) is a database file.

#include <string>

namespace Vaultra {
namespace Fb {

enum class PathKind {
    Missing,
    File,  // a regular file, or a link to one
    Folder,
    Fifo,
    Socket,
    Device,         // a character or block device node
    LinkToNothing,  // a symbolic link whose file is missing
    Unknown,        // cannot be looked at (no permission, a loop of links)
};

// Looked at without opening anything.
PathKind KindAt(const std::string& path);

// Throws Error naming `path` and what stands there when it is there and is
// no database file.
void RefuseWhatIsNoFile(const std::string& path);

}  // namespace Fb
}  // namespace Vaultra
