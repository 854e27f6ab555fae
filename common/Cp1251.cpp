/*
 * Converts between Windows-1251 bytes and Unicode without using the locale. Bytes below 0x80 map
 * to themselves, 0xC0 to 0xFF are computed, and the 64 bytes between come from kUpperHalf, which
 * is searched in both directions. The wide-string conversions go one character at a time, and the
 * UTF-8 conversions combine these mappings with a small UTF-8 encoder and decoder.
 */
#include "common/Cp1251.h"

namespace Common {

namespace {

// Code points of the bytes 0x80 to 0xBF; 0x98 has no character and maps to
// U+0098 so that every byte survives a round trip. 0xC0 to 0xFF are the
// contiguous Cyrillic letters U+0410 to U+044F.
const char16_t kUpperHalf[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// Writes at most three bytes, because every code point the table or the Cyrillic range yields is
// below U+10000; for example U+0410 (at least 0x80, below 0x800) becomes 0xD0 0x90.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at `pos`; returns its length, or 0 when malformed.
size_t DecodeUtf8(const std::string& s, size_t pos, char32_t& cp)
{
    unsigned char lead = s[pos];
    // The lead byte's high bits give the length: 0xxxxxxx one, 110xxxxx two, 1110xxxx three,
    // 11110xxx four; anything else, or a sequence running past the end, is malformed.
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || pos + length > s.size())
        return 0;
    cp = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (size_t i = 1; i < length; ++i) {
        unsigned char next = s[pos + i];
        if ((next & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: 0xD0 0x90 gives (0x10 << 6) | 0x10 = 0x410.
        cp = (cp << 6) | (next & 0x3F);
    }
    return length;
}

}  // namespace

wchar_t Cp1251ToUnicode(unsigned char byte)
{
    if (byte < 0x80)
        return byte;
    if (byte < 0xC0)
        return kUpperHalf[byte - 0x80];
    // The range is linear, so for example 0xC1 gives U+0411.
    return wchar_t(0x0410 + (byte - 0xC0));
}

bool UnicodeToCp1251(char32_t cp, unsigned char& byte)
{
    if (cp < 0x80) {
        byte = static_cast<unsigned char>(cp);
        return true;
    }
    if (cp >= 0x0410 && cp <= 0x044F) {
        byte = static_cast<unsigned char>(0xC0 + (cp - 0x0410));
        return true;
    }
    // A linear search of the 64 entries; the index of a matching entry plus 0x80 is the byte.
    for (int i = 0; i < 64; ++i) {
        if (kUpperHalf[i] == cp) {
            byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

std::wstring ToWideString(const char* text)
{
    std::wstring out;
    // A null pointer yields an empty string; conversion stops at the terminating zero.
    for (; text && *text; ++text)
        out += Cp1251ToUnicode(static_cast<unsigned char>(*text));
    return out;
}

std::string ToNarrowString(const wchar_t* text)
{
    std::string out;
    for (; text && *text; ++text) {
        unsigned char byte;
        out += UnicodeToCp1251(static_cast<char32_t>(*text), byte) ? char(byte) : '?';
    }
    return out;
}

std::string Cp1251ToUtf8(const std::string& text)
{
    std::string out;
    // ASCII takes one byte and everything else two or three, so this is a guess and longer output
    // still grows the string.
    out.reserve(text.size() * 2);
    for (char c : text)
        AppendUtf8(out, static_cast<char32_t>(Cp1251ToUnicode(static_cast<unsigned char>(c))));
    return out;
}

std::string Utf8ToCp1251(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        char32_t cp = 0;
        size_t length = DecodeUtf8(text, pos, cp);
        // A malformed sequence copies only its first byte and decoding resumes at the next, so a
        // sequence truncated at the end passes through byte by byte.
        if (length == 0) {
            out += text[pos++];
            continue;
        }
        unsigned char byte;
        out += UnicodeToCp1251(cp, byte) ? char(byte) : '?';
        pos += length;
    }
    return out;
}

}  // namespace Common
