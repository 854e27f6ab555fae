#include "database/firebird/UnwrittenFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace Vaultra {
namespace Fb {

namespace {

// Whether the `length` bytes of `fd` from `offset` on are all zero; false
// when they cannot be read (a file cut meanwhile included).
bool ZeroBytes(int fd, off_t offset, off_t length)
{
    std::vector<char> chunk(size_t(256) * 1024);
    while (length > 0) {
        const ssize_t got = ::pread(fd, chunk.data(), size_t(std::min<off_t>(length, off_t(chunk.size()))), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        // All zero when the first byte is and each equals the one after it.
        if (chunk[0] != 0 || std::memcmp(chunk.data(), chunk.data() + 1, size_t(got) - 1) != 0)
            return false;
        offset += got;
        length -= got;
    }
    return true;
}

// Whether the open regular file `fd` of `size` bytes is zeros throughout.
// Only its data is read: SEEK_DATA and SEEK_HOLE pass over its holes (a file
// system that cannot tell them shows the whole file as data).
bool ZerosThroughout(int fd, off_t size)
{
    for (off_t offset = 0; offset < size;) {
        off_t data = ::lseek(fd, offset, SEEK_DATA);
        if (data < 0 && errno == ENXIO)
            return true;  // a hole up to the end
        off_t hole = data < 0 ? -1 : ::lseek(fd, data, SEEK_HOLE);
        if (data < 0 || hole < 0) {
            // Nothing is known of the holes: all of the rest is read.
            data = offset;
            hole = size;
        }
        hole = std::min(hole, size);
        if (!ZeroBytes(fd, data, hole - data))
            return false;
        offset = hole;
    }
    return true;
}

}  // namespace

UnwrittenFile::UnwrittenFile(const std::string& path)
{
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode))
        return;
    // Not blocking: a FIFO put there since the look above opens at once.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat opened {};
    if (fd_ < 0 || ::fstat(fd_, &opened) != 0 || !S_ISREG(opened.st_mode))
        return;
    device_ = opened.st_dev;
    inode_ = opened.st_ino;
    unwritten_ = ZerosThroughout(fd_, opened.st_size);
}

UnwrittenFile::~UnwrittenFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool UnwrittenFile::StillAt(const std::string& name) const
{
    struct stat named {};
    struct stat opened {};
    return unwritten_ && ::lstat(name.c_str(), &named) == 0 && named.st_dev == device_ && named.st_ino == inode_ &&
           ::fstat(fd_, &opened) == 0 && ZerosThroughout(fd_, opened.st_size);
}

bool NoPageWritten(const std::string& path)
{
    return UnwrittenFile(path).NoPageWritten();
}

}  // namespace Fb
}  // namespace Vaultra
