#include "installer-plugin/XmlFile.h"

#include <tinyxml.h>

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif

namespace Plinsto {

namespace {

// Replaces `target` by `source` in one step.
bool MoveOver(const std::string& source, const std::string& target)
{
#ifdef _WIN32
    // rename() refuses an existing target on Windows.
    return MoveFileExA(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return std::rename(source.c_str(), target.c_str()) == 0;
#endif
}

}  // namespace

bool LoadDocument(TiXmlDocument& document, const std::string& path)
{
    return document.LoadFile(path.c_str(), TIXML_ENCODING_UNKNOWN);
}

std::string TemporaryPathFor(const std::string& path)
{
    return path + ".plinsto-new";
}

bool SaveDocument(const TiXmlDocument& document, const std::string& path)
{
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    // Spelled out: the desktop program writes its files in text mode on Windows.
    printer.SetLineBreak("\r\n");
    document.Accept(&printer);
    const std::string& text = printer.Str();

    std::string temporary = TemporaryPathFor(path);
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    bool closed = std::fclose(file) == 0;
    if (written && closed && MoveOver(temporary, path))
        return true;
    std::remove(temporary.c_str());
    return false;
}

}  // namespace Plinsto
