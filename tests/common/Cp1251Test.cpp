#include <gtest/gtest.h>

#include <iconv.h>

#include <cerrno>
#include <string>

#include "common/Cp1251.h"

namespace {

TEST(Cp1251, EveryByteSurvivesARoundTrip)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += char(b);
    std::wstring wide = Common::ToWideString(all.c_str());
    ASSERT_EQ(wide.size(), all.size());
    EXPECT_EQ(Common::ToNarrowString(wide.c_str()), all);
    EXPECT_EQ(Common::Utf8ToCp1251(Common::Cp1251ToUtf8(all)), all);
}

TEST(Cp1251, MapsTheCyrillicLettersAndSigns)
{
    EXPECT_EQ(Common::Utf8ToCp1251("Все группы"), "\xC2\xF1\xE5 \xE3\xF0\xF3\xEF\xEF\xFB");
    EXPECT_EQ(Common::Utf8ToCp1251("Ёё№€"), "\xA8\xB8\xB9\x88");
    EXPECT_EQ(Common::Cp1251ToUtf8("\xC0\xFF\xA0"), "Ая\u00A0");
    EXPECT_EQ(Common::ToWideString("\xC0\x98"), std::wstring(L"\u0410\u0098"));
}

// Converts `input` with the C library's iconv; false when iconv refuses it.
bool Iconv(const char* to, const char* from, const std::string& input, std::string& output)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) {
        ADD_FAILURE() << "iconv has no conversion from " << from << " to " << to;
        return false;
    }
    std::string in = input;
    output.assign(4 * input.size() + 8, '\0');
    char* inPtr = &in[0];
    size_t inLeft = in.size();
    char* outPtr = &output[0];
    size_t outLeft = output.size();
    size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    output.resize(output.size() - outLeft);
    return done != size_t(-1) && inLeft == 0;
}

std::string Utf32(char32_t codePoint)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[size_t(i)] = char((codePoint >> (8 * i)) & 0xFF);
    return bytes;
}

char32_t FromUtf32(const std::string& bytes)
{
    char32_t codePoint = 0;
    for (int i = 3; i >= 0; --i)
        codePoint = codePoint << 8 | static_cast<unsigned char>(bytes[size_t(i)]);
    return codePoint;
}

// Every byte of the upper half against the C library's own CP1251, both ways.
// 0x98 has no character there; ours maps it to U+0098, which iconv does not
// give to any other byte.
TEST(Cp1251, UpperHalfMatchesTheCLibrarysConversionBothWays)
{
    std::string bytes;
    for (int b = 0x80; b <= 0xFF; ++b) {
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << std::uppercase << b);
        const std::string byte(1, char(b));
        std::string wide;
        const bool defined = Iconv("UTF-32LE", "CP1251", byte, wide);
        const char32_t ours = char32_t(Common::Cp1251ToUnicode(static_cast<unsigned char>(b)));
        if (b == 0x98) {
            EXPECT_FALSE(defined);
            EXPECT_EQ(ours, U'\u0098');
            std::string narrow;
            EXPECT_FALSE(Iconv("CP1251", "UTF-32LE", Utf32(ours), narrow));
            continue;
        }
        ASSERT_TRUE(defined);
        ASSERT_EQ(wide.size(), 4u);
        EXPECT_EQ(uint32_t(ours), uint32_t(FromUtf32(wide)));

        std::string narrow;
        EXPECT_TRUE(Iconv("CP1251", "UTF-32LE", Utf32(ours), narrow));
        EXPECT_EQ(narrow, byte);
        unsigned char back = 0;
        EXPECT_TRUE(Common::UnicodeToCp1251(FromUtf32(wide), back));
        EXPECT_EQ(int(back), b);
        bytes += byte;
    }

    // The same through the text conversions.
    std::string utf8;
    ASSERT_TRUE(Iconv("UTF-8", "CP1251", bytes, utf8));
    EXPECT_EQ(Common::Cp1251ToUtf8(bytes), utf8);
    EXPECT_EQ(Common::Utf8ToCp1251(utf8), bytes);
}

TEST(Cp1251, CharactersOutsideTheTableBecomeQuestionMarks)
{
    EXPECT_EQ(Common::Utf8ToCp1251("a\u4E2Db"), "a?b");
    EXPECT_EQ(Common::ToNarrowString(L"\u00E9"), "?");
    // Malformed UTF-8 passes through untouched.
    EXPECT_EQ(Common::Utf8ToCp1251("\xC2 x\xE0"), "\xC2 x\xE0");
}

TEST(Cp1251, NullTextsGiveEmptyStrings)
{
    EXPECT_TRUE(Common::ToWideString(nullptr).empty());
    EXPECT_TRUE(Common::ToNarrowString(nullptr).empty());
}

}  // namespace
