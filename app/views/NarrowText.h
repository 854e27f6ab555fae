#pragma once
// The one pair of conversions between the program's narrow Windows-1251 texts
// (records, report files, exports) and Qt strings. Qt 5 has no process-wide
// codec for C strings, so every narrow text passes through these.

#include <QString>
#include <string>

QString fromNarrow(const std::string& text);
QString fromNarrow(const char* text);
// Characters that Windows-1251 cannot hold become '?'.
std::string toNarrow(const QString& text);
