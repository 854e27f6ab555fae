#include "common/TraceFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "common/Cp1251.h"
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

struct tm LocalNow()
{
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    return local;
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

    // The folder usually exists; whatever goes wrong shows up at fopen.
    MakeOwnFolders(DirectoryOf(path));
    path_ = path;
    title_ = title ? title : "";
    file_ = fopen(path, "a");
    if (!file_)
        return true;
    long end = fseek(file_, 0, SEEK_END) == 0 ? ftell(file_) : 0;
    size_ = end > 0 ? size_t(end) : 0;
    // A previous session already closed this file with its closing line.
    std::string opening = OpeningLineLocked();
    MakeRoomLocked(opening.size(), false);
    return file_ ? WriteTextLocked(opening.c_str()) : true;
}

std::string TraceFile::OpeningLineLocked() const
{
    struct tm now = LocalNow();
    char line[kOpeningBufferSize];
    snprintf(line, sizeof line, Texts().opening.c_str(), title_.c_str(), name_.c_str(), now.tm_mon + 1, now.tm_mday,
             now.tm_year + 1900, now.tm_hour, now.tm_min, now.tm_sec);
    return line;
}

bool TraceFile::MakeRoomLocked(size_t incoming, bool writeClosing)
{
    size_t closing = Texts().closing.size();
    if (size_ == 0 || size_ + incoming + closing <= sizeLimit_)
        return false;
    std::string previous = path_ + ".1";
    if (rename(path_.c_str(), previous.c_str()) != 0) {
        // Keep writing where we are; try again after another limit's worth.
        size_ = 0;
        return false;
    }
    if (writeClosing)
        WriteTextLocked(Texts().closing.c_str());
    fclose(file_);
    size_ = 0;
    file_ = fopen(path_.c_str(), "a");
    return file_ != nullptr;
}

void TraceFile::SetSizeLimit(size_t bytes)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    sizeLimit_ = bytes;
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
    if (!WriteTextLocked(Texts().closing.c_str()))
        return false;
    fclose(file_);
    file_ = nullptr;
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
    if (written > 0)
        size_ += size_t(written);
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
    if (MakeRoomLocked(line.size(), true))
        WriteTextLocked(OpeningLineLocked().c_str());
    if (file_)
        WriteTextLocked(line.c_str());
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
