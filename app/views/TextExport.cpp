#include "app/views/TextExport.h"

#include <QFile>

#include "app/reports/XmlFile.h"
#include "app/views/NarrowText.h"

namespace {

std::string quotedIfNeeded(const std::string& value)
{
    if (value.find_first_of(";\"\r\n") == std::string::npos)
        return value;
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

TextExport::TextExport(const QString& fileName) : fileName_(fileName) {}

void TextExport::field(const std::string& narrow)
{
    write(quotedIfNeeded(narrow) + ";");
}

void TextExport::field(const QString& text)
{
    field(toNarrow(text));
}

void TextExport::text(const std::string& narrow)
{
    write(narrow);
}

void TextExport::endLine()
{
    write("\r\n");
}

bool TextExport::finish()
{
    return ReportXml::SaveBytes(text_, QFile::encodeName(fileName_).constData());
}

void TextExport::write(const std::string& bytes)
{
    text_ += bytes;
}
