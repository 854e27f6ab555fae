#pragma once
// The trace-file writer. Each library compiles this in and so has its own
// writer (symbols are hidden), shared by every tracing object of the library.

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace Common {
namespace Tracing {

class TraceFile {
public:
    TraceFile() = default;
    ~TraceFile();
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    // Closes the current file, then opens `path` for appending and writes the
    // opening line. Records go to the file only when bit 0 of `flags` is set;
    // records below `minLevel` are dropped. A file that cannot be opened
    // leaves the writer silent and still gives true.
    bool Open(const char* title, int flags, int minLevel, const char* path);
    bool Close();
    void SetName(const char* name);

    // A file that would grow past `bytes` is renamed to `<path>.1` (replacing
    // the one kept before) and started afresh, so a log never holds more than
    // about twice the limit on disk. Takes effect with the next line written.
    //
    // Several writers may share one log (other programs, other libraries of
    // this one): each writes its lines holding the log's lock, counts the
    // file's size as it is on disk, and goes on in the file the path names
    // when another has moved the one it wrote to. A writer whose file was
    // moved ends it with its closing line and starts the new one with its
    // opening line, as if it had moved it itself.
    void SetSizeLimit(size_t bytes);
    static const size_t kDefaultSizeLimit = 8u << 20;
    // How long a line waits for the log's lock; after that it is written
    // without it, and later lines wait no more until the lock is had again.
    void SetLockWait(std::chrono::milliseconds wait);
    static constexpr std::chrono::milliseconds kDefaultLockWait{2000};
    void Record(int level, const char* format, va_list args);

    // Texts used by the writer, as written (Windows-1251).
    static const char* LevelWord(int level);

private:
    bool CloseLocked();
    bool WriteTextLocked(const char* text);
    std::string OpeningLineLocked() const;
    // Writes `text` to the log under its lock, in the file the path names,
    // after this writer's opening line when that file does not hold it yet.
    bool AppendLocked(const std::string& text);
    void LockFileLocked();
    void UnlockFileLocked();
    // Locks the file the path names now, moving to it when another writer has
    // moved the open one aside; stays with the open one when it cannot.
    void FollowPathLocked();
    // Ends the open file (with the closing line when it holds the opening
    // line) and goes on in `next`.
    void SwitchToLocked(FILE* next);
    // Starts a new file when `incoming` bytes would take this one past the
    // limit; true when it did (the new one is locked and holds no line of
    // this writer yet).
    bool MakeRoomLocked(size_t incoming);

    std::recursive_mutex mutex_;
    FILE* file_ = nullptr;
    int flags_ = 1;
    int minLevel_ = 0;
    std::string name_;
    std::string path_;
    std::string title_;
    size_t sizeLimit_ = kDefaultSizeLimit;
    std::chrono::milliseconds lockWait_ = kDefaultLockWait;
    // The open file holds this writer's opening line.
    bool opened_ = false;
    bool locked_ = false;
    // A wait for the lock ran out: the next lines only try it.
    bool lockStuck_ = false;
    // After a failed move aside, the size from which it is tried again.
    size_t retryFrom_ = 0;
};

// The writer of the library this code is compiled into. It is never destroyed,
// so objects that trace while the process exits stay safe; it is closed (with
// its closing line) when static objects are torn down.
TraceFile& ModuleTraceFile();

}  // namespace Tracing
}  // namespace Common
