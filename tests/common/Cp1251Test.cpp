#include <gtest/gtest.h>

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
