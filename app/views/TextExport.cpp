#include "app/views/TextExport.h"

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

TextExport::TextExport(const QString& fileName) : file_(fileName)
{
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
        failed_ = true;
}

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
    if (file_.isOpen()) {
        if (!file_.flush())
            failed_ = true;
        file_.close();
    }
    return !failed_;
}

void TextExport::write(const std::string& bytes)
{
    if (failed_ || bytes.empty())
        return;
    if (file_.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        failed_ = true;
}
