#include "app/shell/connection/LocalDatabaseFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "app/core/ProgramFiles.h"
#include "common/Paths.h"

namespace {

bool isFile(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool copyBytes(int from, int to)
{
    std::vector<char> buffer(1 << 16);
    for (;;) {
        ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return ::fsync(to) == 0;
        for (ssize_t done = 0; done < got;) {
            ssize_t put = ::write(to, buffer.data() + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false;
            done += put;
        }
    }
}

// Copied beside the target under a temporary name and linked into place, so
// an existing file is never replaced and a failed copy leaves no cut-off
// database behind.
void copyWithoutOverwriting(const std::string& source, const std::string& target)
{
    int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return;
    std::string temporary = target + ".XXXXXX";
    int to = ::mkstemp(&temporary[0]);
    if (to >= 0) {
        bool copied = copyBytes(from, to);
        ::close(to);
        if (copied)
            (void)::link(temporary.c_str(), target.c_str());
        ::unlink(temporary.c_str());
    }
    ::close(from);
}

// Whether another open of `path` holds an exclusive lock on it. A probe
// only: it holds nothing.
bool lockedElsewhere(const std::string& path, int openFlags)
{
    // Not blocking: a FIFO put in the file's place opens at once.
    const int fd = ::open(path.c_str(), openFlags | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

}  // namespace

void prepareLocalDatabase(const std::string& userFolder, const std::string& commonFolder,
                          const std::string& templatePath)
{
    if (commonFolder.empty())
        return;
    (void)Common::MakeOwnFolders(commonFolder);
    const std::string target = commonFolder + "/" + DatabaseFileName;
    if (isFile(target))
        return;
    const std::string userCopy = userFolder.empty() ? std::string() : userFolder + "/" + DatabaseFileName;
    if (isFile(userCopy))
        copyWithoutOverwriting(userCopy, target);
    else if (isFile(templatePath))
        copyWithoutOverwriting(templatePath, target);
}

bool openedByAnotherEngine(const std::string& databasePath)
{
    return lockedElsewhere(databasePath, O_RDONLY);
}

bool folderHeldByAnother(const std::string& databasePath)
{
    return lockedElsewhere(Common::FolderToOpen(databasePath), O_RDONLY | O_DIRECTORY);
}
