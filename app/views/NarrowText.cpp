#include "app/views/NarrowText.h"

#include <QTextCodec>

namespace {

QTextCodec* windows1251()
{
    // Looked up once and cached for every later conversion.
    static QTextCodec* const codec = QTextCodec::codecForName("windows-1251");
    return codec;
}

}  // namespace

QString fromNarrow(const std::string& text)
{
    // Passing the size converts embedded zero bytes too.
    return windows1251()->toUnicode(text.data(), int(text.size()));
}

QString fromNarrow(const char* text)
{
    return text ? windows1251()->toUnicode(text) : QString();
}

std::string toNarrow(const QString& text)
{
    return windows1251()->fromUnicode(text).toStdString();
}
