#pragma once
// The trace-file writer. Each library compiles this in and so has its own
// writer (symbols are hidden), shared by every tracing object of the library.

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
    void SetSizeLimit(size_t bytes);
    static const size_t kDefaultSizeLimit = 8u << 20;
    void Record(int level, const char* format, va_list args);

    // Texts used by the writer, as written (Windows-1251).
    static const char* LevelWord(int level);

private:
    bool CloseLocked();
    bool WriteTextLocked(const char* text);
    std::string OpeningLineLocked() const;
    // Starts a new file when `incoming` bytes would take this one past the
    // limit; true when a new file is open (without its opening line yet).
    bool MakeRoomLocked(size_t incoming, bool writeClosing);

    std::recursive_mutex mutex_;
    FILE* file_ = nullptr;
    int flags_ = 1;
    int minLevel_ = 0;
    std::string name_;
    std::string path_;
    std::string title_;
    size_t size_ = 0;
    size_t sizeLimit_ = kDefaultSizeLimit;
};

// The writer of the library this code is compiled into. It is never destroyed,
// so objects that trace while the process exits stay safe; it is closed (with
// its closing line) when static objects are torn down.
TraceFile& ModuleTraceFile();

}  // namespace Tracing
}  // namespace Common
