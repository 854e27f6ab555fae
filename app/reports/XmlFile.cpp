#include "app/reports/XmlFile.h"

#include <tinyxml.h>

#include <cstdio>

namespace ReportXml {

bool LoadDocument(TiXmlDocument& document, const char* path)
{
    return path && document.LoadFile(path, TIXML_ENCODING_UNKNOWN);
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
    const std::string& text = printer.Str();

    FILE* file = fopen(path, "wb");
    if (!file)
        return false;
    bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    bool closed = fclose(file) == 0;
    return written && closed;
}

}  // namespace ReportXml
