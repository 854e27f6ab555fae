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
    void Record(int level, const char* format, va_list args);

    // Texts used by the writer, as written (Windows-1251).
    static const char* LevelWord(int level);

private:
    bool CloseLocked();
    bool WriteTextLocked(const char* text);

    std::recursive_mutex mutex_;
    FILE* file_ = nullptr;
    int flags_ = 1;
    int minLevel_ = 0;
    std::string name_;
};

// The writer of the library this code is compiled into. It is never destroyed,
// so objects that trace while the process exits stay safe; it is closed (with
// its closing line) when static objects are torn down.
TraceFile& ModuleTraceFile();

}  // namespace Tracing
}  // namespace Common
