#include "app/reports/XmlFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <tinyxml.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/reports/XmlFileTesting.h"
#include "app/reports/XmlNesting.h"
#include "common/FileLock.h"
#include "common/Paths.h"

namespace ReportXml {

namespace {

std::atomic<Testing::SaveStepHook> saveStepHook{nullptr};

void reachStep(Testing::SaveStep step, const std::string& target)
{
    if (Testing::SaveStepHook hook = saveStepHook)
        hook(step, target);
}

// Far above any real report or report list.
const off_t kMaxDocumentBytes = 4 << 20;
// Real files nest three levels deep.
const int kMaxNesting = 32;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    // The result of close(2), which reports what delayed writes failed.
    bool close()
    {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// The whole content of a regular file of a sane size; false for anything
// else. Opened without blocking, so a named pipe never waits for a writer.
bool readRegularFile(const char* path, std::string& text)
{
    FileDescriptor file(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st;
    if (file.get() < 0 || fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxDocumentBytes)
        return false;
    // One byte more than its size tells a file that grew meanwhile.
    text.resize(size_t(st.st_size) + 1);
    size_t filled = 0;
    while (filled < text.size()) {
        ssize_t got = ::read(file.get(), &text[filled], text.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        filled += size_t(got);
    }
    if (filled > size_t(st.st_size))
        return false;
    text.resize(filled);
    return true;
}

bool writeAll(int fd, const std::string& text)
{
    size_t written = 0;
    while (written < text.size()) {
        ssize_t put = ::write(fd, text.data() + written, text.size() - written);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        written += size_t(put);
    }
    return true;
}

// A new file beside `path`, created with the usual mode (or the mode of the
// file it will replace); -1 when none can be created.
int createTemporary(const std::string& path, std::string& temporary)
{
    struct stat target;
    bool replacing = ::stat(path.c_str(), &target) == 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path + "." + std::to_string(getpid()) + "." + std::to_string(attempt) + ".tmp";
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) {
            if (replacing)
                (void)fchmod(fd, target.st_mode & 07777);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// Makes the rename itself durable; a failure here no longer loses the file.
void syncFolderOf(const std::string& path)
{
    FileDescriptor dir(::open(Common::FolderToOpen(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        (void)fsync(dir.get());
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool isStill(const char* path, const struct stat& expected)
{
    struct stat now;
    return ::lstat(path, &now) == 0 && S_ISREG(now.st_mode) && sameFile(now, expected);
}

// Saves of one file take turns: each holds the lock of the file it replaces
// and of its own new one from its last look at the target until its file is
// in place or gone. A lock held longer than any save takes belongs to a
// stopped program: the save then fails rather than wait for it.
std::atomic<std::chrono::milliseconds::rep> turnWait{Testing::kDefaultTurnWait.count()};

// False when another save holds the lock too long; a filesystem without
// locks leaves the saves without turns, as they always were.
bool takeTurn(int fd)
{
    return fd >= 0 && Common::LockFileWithin(fd, std::chrono::milliseconds(turnWait)) != Common::FileLockResult::Busy;
}

// The regular file `expected` at `path`, opened to take its lock; -1 when
// something else is there now. Opened for writing only when it may not be
// read, and never waiting for a named pipe.
int openToLock(const char* path, const struct stat& expected)
{
    if (!isStill(path, expected))
        return -1;
    const int flags = O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(path, O_RDONLY | flags);
    if (fd < 0 && errno == EACCES)
        fd = ::open(path, O_WRONLY | flags);
    struct stat opened;
    if (fd >= 0 && (fstat(fd, &opened) != 0 || !sameFile(opened, expected))) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

// Renames `temporary` over `target` only while the target is still what was
// checked before writing: the regular file `replaced`, or nothing (null).
// Whatever was put there meanwhile (a named pipe, another file) stays. Saves
// of the same file take turns (their temporary file's lock is `ownLock`), so
// none swaps in between another's steps. Where the filesystem can swap two
// names at once, the last look cannot be overtaken by another program either:
// a new target is never replaced, an existing one is swapped out and, if it
// is not the one checked, swapped back. Elsewhere the target is looked at
// again right before the rename. On failure the temporary name holds the
// save's own file again, unless another program has meddled with it.
bool putInPlace(const std::string& temporary, const std::string& target, const struct stat* replaced, int ownLock)
{
    const char* from = temporary.c_str();
    const char* to = target.c_str();
    if (!takeTurn(ownLock))
        return false;
    if (!replaced) {
        reachStep(Testing::SaveStep::Checked, target);
        if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) != 0) {
            struct stat now;
            if ((errno != EINVAL && errno != ENOSYS) || ::lstat(to, &now) == 0 || errno != ENOENT ||
                ::rename(from, to) != 0)
                return false;
        }
        reachStep(Testing::SaveStep::Placed, target);
        return true;
    }
    FileDescriptor replacedLock(openToLock(to, *replaced));
    if (!takeTurn(replacedLock.get()) || !isStill(to, *replaced))
        return false;
    reachStep(Testing::SaveStep::Checked, target);
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) == 0) {
        if (!isStill(from, *replaced)) {
            // Put there by another program since the last look: it goes back.
            (void)::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE);
            return false;
        }
        reachStep(Testing::SaveStep::Placed, target);
        // The old file, now under the temporary name.
        (void)::unlink(from);
        return true;
    }
    if ((errno != EINVAL && errno != ENOSYS) || !isStill(to, *replaced) || ::rename(from, to) != 0)
        return false;
    reachStep(Testing::SaveStep::Placed, target);
    return true;
}

// Whether this process may write the file at `path` as writing it in place
// would: opened for writing (not truncated, nothing written), which weighs
// its mode, its ACL, the process's rights, a read-only or immutable file.
// Renaming over it needs only the folder's permission.
bool mayWrite(const char* path)
{
    FileDescriptor file(::open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    return file.get() >= 0;
}

// Removes what the temporary name holds if it is the save's own file, never
// what another program may have put there.
void removeOwnTemporary(const std::string& temporary, const struct stat& own)
{
    if (isStill(temporary.c_str(), own))
        (void)::unlink(temporary.c_str());
}

}  // namespace

void Testing::SetSaveStepHook(Testing::SaveStepHook hook)
{
    saveStepHook = hook;
}

void Testing::SetTurnWait(std::chrono::milliseconds wait)
{
    turnWait = wait.count();
}

bool LoadDocument(TiXmlDocument& document, const char* path)
{
    std::string text;
    if (!path || !readRegularFile(path, text) || text.empty() || !NestingWithin(text, kMaxNesting))
        return false;
    // The parser's own file reading (line ends and all) over exactly the bytes
    // checked above.
    FILE* memory = fmemopen(&text[0], text.size(), "rb");
    if (!memory)
        return false;
    bool loaded = document.LoadFile(memory, TIXML_ENCODING_UNKNOWN);
    fclose(memory);
    return loaded;
}

bool SaveDocument(const TiXmlDocument& document, const char* path)
{
    if (!path)
        return false;
    // TinyXML's own printer with the line end spelled out: the files are
    // shared with Windows installations, where they were written in text mode.
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    printer.SetLineBreak("\r\n");
    document.Accept(&printer);
    return SaveBytes(printer.Str(), path);
}

bool SaveBytes(const std::string& text, const char* path)
{
    if (!path)
        return false;
    // Written beside the target and renamed over it, so that a full disk or a
    // crash leaves either the old file or the new one, never a cut-off one.
    // A link is followed, as writing through it always did.
    std::string target = path;
    struct stat link;
    if (::lstat(path, &link) == 0 && S_ISLNK(link.st_mode)) {
        char* resolved = ::realpath(path, nullptr);
        if (!resolved)
            return false;
        target = resolved;
        free(resolved);
    }
    // Only a regular file is replaced: renaming over a named pipe or a device
    // node would put a file in its place. Nor one its user may not write,
    // which the rename alone would allow.
    struct stat existing;
    const bool replacing = ::stat(target.c_str(), &existing) == 0;
    if (replacing && (!S_ISREG(existing.st_mode) || !mayWrite(target.c_str())))
        return false;
    std::string temporary;
    FileDescriptor file(createTemporary(target, temporary));
    if (file.get() < 0)
        return false;
    struct stat own;
    if (fstat(file.get(), &own) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    bool saved = writeAll(file.get(), text) && fsync(file.get()) == 0;
    // The new file's lock lives on in this copy while the file is closed
    // (which reports what delayed writes failed).
    FileDescriptor ownLock(saved ? ::fcntl(file.get(), F_DUPFD_CLOEXEC, 0) : -1);
    saved = file.close() && saved;
    saved = saved && putInPlace(temporary, target, replacing ? &existing : nullptr, ownLock.get());
    if (!saved) {
        removeOwnTemporary(temporary, own);
        return false;
    }
    syncFolderOf(target);
    return true;
}

}  // namespace ReportXml
