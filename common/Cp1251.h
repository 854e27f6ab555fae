#pragma once
// Windows-1251, the encoding of every text the system stores, logs and
// exchanges. A fixed table: the result never depends on the process locale.

#include <string>

namespace Common {

// One wide character (a Unicode code point) per byte.
std::wstring ToWideString(const char* text);
// One byte per wide character; characters outside Windows-1251 become '?'.
std::string ToNarrowString(const wchar_t* text);

std::string Cp1251ToUtf8(const std::string& text);
// Malformed UTF-8 bytes pass through unchanged; code points outside
// Windows-1251 become '?'.
std::string Utf8ToCp1251(const std::string& text);

wchar_t Cp1251ToUnicode(unsigned char byte);
// Returns false when the code point has no Windows-1251 byte.
bool UnicodeToCp1251(char32_t codePoint, unsigned char& byte);

}  // namespace Common
