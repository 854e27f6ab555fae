#include "common/TraceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "common/Cp1251.h"
#include "common/FileLock.h"
#include "common/Paths.h"
#include "common/TraceFormat.h"

namespace Common {
namespace Tracing {

namespace {

// The writer's fixed texts, converted once to the bytes the file holds.
struct FixedTexts {
    std::string opening = Utf8ToCp1251("%s файл трассировки (%s). Создан %.02d/%.02d/%.02d %.02d:%.02d:%.02d.\r\n");
    std::string closing = Utf8ToCp1251("Файл трассировки закрыт.\n");
    std::string tooLong = Utf8ToCp1251("<запись слишком длинная>");
    std::string prefix = Utf8ToCp1251("%.02d/%.02d/%.04d %.02d:%.02d:%.02d  | [%s] (%s) - ");
    std::string debug = Utf8ToCp1251("Отладка");
    std::string message = Utf8ToCp1251("Сообщение");
    std::string warning = Utf8ToCp1251("Предупреждение");
    std::string error = Utf8ToCp1251("Ошибка");
};

// Never destroyed: the module's closer writes the closing line while static
// objects are torn down, and a static built after it would be gone by then.
const FixedTexts& Texts()
{
    static const FixedTexts* const texts = new FixedTexts;
    return *texts;
}

const size_t kMessageBufferSize = 4096;
const size_t kLineBufferSize = 1028;
const size_t kOpeningBufferSize = 1024;

// A writer follows at most this many moves of its file in a row before it
// writes where it is.
const int kMaxFollowedMoves = 8;

struct tm LocalNow()
{
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    return local;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens `path` for appending as fopen(path, "a") does, but only a regular
// file (its size is what the limit counts), without waiting for a reader of
// a named pipe put there, and kept from programs this one starts.
FILE* OpenForAppending(const char* path)
{
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    struct stat st;
    const int status = fcntl(fd, F_GETFL);
    FILE* file = nullptr;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && status >= 0 && fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == 0)
        file = fdopen(fd, "a");
    if (!file)
        ::close(fd);
    return file;
}

}  // namespace

TraceFile::~TraceFile()
{
    Close();
}

bool TraceFile::Open(const char* title, int flags, int minLevel, const char* path)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    CloseLocked();
    flags_ = flags;
    minLevel_ = minLevel;
    if ((flags_ & 1) == 0)
        return true;
    if (!path)
        return false;

    // The folder usually exists; whatever goes wrong shows up at the open.
    MakeOwnFolders(DirectoryOf(path));
    path_ = path;
    title_ = title ? title : "";
    file_ = OpenForAppending(path);
    opened_ = false;
    retryFrom_ = 0;
    // Only the opening line: a previous session already closed this file with
    // its closing line.
    return file_ ? AppendLocked(std::string()) : true;
}

std::string TraceFile::OpeningLineLocked() const
{
    struct tm now = LocalNow();
    char line[kOpeningBufferSize];
    snprintf(line, sizeof line, Texts().opening.c_str(), title_.c_str(), name_.c_str(), now.tm_mon + 1, now.tm_mday,
             now.tm_year + 1900, now.tm_hour, now.tm_min, now.tm_sec);
    return line;
}

bool TraceFile::AppendLocked(const std::string& text)
{
    FollowPathLocked();
    MakeRoomLocked((opened_ ? 0 : OpeningLineLocked().size()) + text.size());
    bool written = true;
    if (file_ && !opened_) {
        written = WriteTextLocked(OpeningLineLocked().c_str());
        opened_ = true;
    }
    if (file_ && !text.empty())
        written = WriteTextLocked(text.c_str()) && written;
    UnlockFileLocked();
    return written;
}

void TraceFile::LockFileLocked()
{
    if (locked_ || !file_)
        return;
    switch (LockFileWithin(fileno(file_), lockStuck_ ? std::chrono::milliseconds(0) : lockWait_)) {
    case FileLockResult::Locked:
        locked_ = true;
        lockStuck_ = false;
        break;
    case FileLockResult::Busy:
        lockStuck_ = true;
        break;
    case FileLockResult::Unsupported:
        break;
    }
}

void TraceFile::UnlockFileLocked()
{
    if (locked_)
        UnlockFile(fileno(file_));
    locked_ = false;
}

void TraceFile::FollowPathLocked()
{
    for (int moves = 0; file_; ++moves) {
        LockFileLocked();
        struct stat open, named;
        if (moves == kMaxFollowedMoves || fstat(fileno(file_), &open) != 0)
            return;
        if (::stat(path_.c_str(), &named) == 0 ? SameFile(open, named) : errno != ENOENT)
            return;
        FILE* next = OpenForAppending(path_.c_str());
        if (!next)
            return;  // the lines stay where the old ones are
        SwitchToLocked(next);
    }
}

void TraceFile::SwitchToLocked(FILE* next)
{
    if (opened_)
        WriteTextLocked(Texts().closing.c_str());
    UnlockFileLocked();
    fclose(file_);
    file_ = next;
    opened_ = false;
    retryFrom_ = 0;
}

bool TraceFile::MakeRoomLocked(size_t incoming)
{
    struct stat open;
    if (!file_ || fstat(fileno(file_), &open) != 0)
        return false;
    const size_t size = size_t(open.st_size);
    if (size == 0 || size < retryFrom_ || size + incoming + Texts().closing.size() <= sizeLimit_)
        return false;
    std::string previous = path_ + ".1";
    FILE* next = nullptr;
    if (rename(path_.c_str(), previous.c_str()) != 0 || !(next = OpenForAppending(path_.c_str()))) {
        // Keep writing where we are; try again after another limit's worth.
        retryFrom_ = size + sizeLimit_;
        return false;
    }
    SwitchToLocked(next);
    // Another writer may have started the new file already.
    FollowPathLocked();
    return true;
}

void TraceFile::SetSizeLimit(size_t bytes)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    sizeLimit_ = bytes;
}

void TraceFile::SetLockWait(std::chrono::milliseconds wait)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    lockWait_ = wait;
}

bool TraceFile::Close()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return CloseLocked();
}

bool TraceFile::CloseLocked()
{
    flags_ = 0;
    if (!file_)
        return true;
    // The closing line goes where this writer's opening line is, even when
    // another writer has moved that file aside.
    LockFileLocked();
    const bool written = WriteTextLocked(Texts().closing.c_str());
    UnlockFileLocked();
    if (!written)
        return false;
    fclose(file_);
    file_ = nullptr;
    opened_ = false;
    return true;
}

void TraceFile::SetName(const char* name)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    name_ = name ? name : "";
}

bool TraceFile::WriteTextLocked(const char* text)
{
    if (!text || !file_)
        return false;
    int written = fprintf(file_, "%s", text);
    return written > 0 && fflush(file_) == 0;
}

const char* TraceFile::LevelWord(int level)
{
    switch (level) {
    case 10: return Texts().debug.c_str();
    case 20: return Texts().message.c_str();
    case 30: return Texts().warning.c_str();
    case 40: return Texts().error.c_str();
    default: return "";
    }
}

void TraceFile::Record(int level, const char* format, va_list args)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (flags_ == 0 || level < minLevel_)
        return;

    // The message must leave room for its line end.
    std::string text;
    if (!format || !FormatTraceMessage(Utf8ToCp1251(format).c_str(), args, text) ||
        text.size() + 2 >= kMessageBufferSize)
        text = Texts().tooLong;

    if ((flags_ & 1) == 0 || !file_)
        return;

    text += "\r\n";
    struct tm now = LocalNow();
    char prefix[kLineBufferSize];
    int prefixLength = snprintf(prefix, sizeof prefix, Texts().prefix.c_str(), now.tm_mon + 1,
                                now.tm_mday, now.tm_year + 1900, now.tm_hour, now.tm_min, now.tm_sec,
                                name_.c_str(), LevelWord(level));
    if (prefixLength < 0 || size_t(prefixLength) >= sizeof prefix)
        return;
    std::string line = prefix;
    if (line.size() + text.size() >= kLineBufferSize)
        text = Texts().tooLong + "\r\n";
    line += text;
    AppendLocked(line);
}

TraceFile& ModuleTraceFile()
{
    static TraceFile* const writer = new TraceFile;
    // Writes the closing line when the module's static objects are torn down;
    // the writer itself stays valid (and closed) for anything tracing later.
    static struct Closer {
        ~Closer() { writer->Close(); }
    } closer;
    return *writer;
}

}  // namespace Tracing
}  // namespace Common
