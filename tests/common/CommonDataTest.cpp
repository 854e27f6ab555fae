#include <gtest/gtest.h>

#include "common/CommonData.h"
#include "common/TableType.h"
#include "common/TimeWord.h"

namespace {

using CommonData::DateTime;

DateTime At(int year, int month, int day, int hour, int minute, int second, int msecond = 0)
{
    return CommonData::MakeDateTime(year, month, day, hour, minute, second, msecond);
}

TEST(DateTime, OrdersFieldByFieldFromTheYear)
{
    EXPECT_TRUE(At(2025, 12, 31, 23, 59, 59) < At(2026, 1, 1, 0, 0, 0));
    EXPECT_FALSE(At(2026, 1, 1, 0, 0, 0) < At(2025, 12, 31, 23, 59, 59));
    EXPECT_TRUE(At(2026, 2, 1, 0, 0, 0) < At(2026, 2, 1, 0, 0, 1));
    EXPECT_TRUE(At(2026, 1, 31, 23, 0, 0) < At(2026, 2, 1, 0, 0, 0));
}

TEST(DateTime, IgnoresMilliseconds)
{
    DateTime a = At(2026, 3, 4, 5, 6, 7, 1);
    DateTime b = At(2026, 3, 4, 5, 6, 7, 200);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_FALSE(a != b);
    EXPECT_FALSE(a != a);
    EXPECT_TRUE(a != At(2026, 3, 4, 5, 6, 8));
}

TEST(DateTimeInterval, DefaultIsAllZero)
{
    CommonData::DateTimeInterval interval;
    EXPECT_EQ(interval.begin, DateTime());
    EXPECT_EQ(interval.end.year, 0);
    EXPECT_EQ(interval.end.msecond, 0);
}

TEST(TableName, NamesTheElevenTablesAndRefusesOthers)
{
    EXPECT_STREQ(TableName(tabDevice), "Device");
    EXPECT_STREQ(TableName(tabFloatTag), "FloatTag");
    EXPECT_STREQ(TableName(tabObjectGroup), "ObjectGroup");
    EXPECT_STREQ(TableName(tabDBVersion), "DBVersion");
    EXPECT_EQ(TableName(-1), nullptr);
    EXPECT_EQ(TableName(11), nullptr);
    EXPECT_TRUE(IsTableType(0));
    EXPECT_FALSE(IsTableType(11));
}

TEST(TimeWord, PacksEveryFieldIntoItsBits)
{
    DateTime t = At(2001, 2, 3, 4, 5, 6, 99);
    uint32_t word = CommonData::PackTimeWord(t);
    EXPECT_EQ(word, 6u | (5u << 6) | (4u << 12) | (3u << 17) | (2u << 22) | (1u << 26));
    DateTime back = CommonData::UnpackTimeWord(word);
    EXPECT_EQ(back, t);
    EXPECT_EQ(back.msecond, 0);
}

TEST(TimeWord, FieldLimits)
{
    struct Case {
        DateTime time;
        uint32_t word;
    } cases[] = {
        {At(2000, 1, 1, 0, 0, 0), (1u << 17) | (1u << 22)},
        {At(2063, 12, 31, 23, 59, 59), 59u | (59u << 6) | (23u << 12) | (31u << 17) | (12u << 22) | (63u << 26)},
        // Fields wider than their bits are masked; the year wraps modulo 64.
        {At(2064, 1, 1, 0, 0, 0), (1u << 17) | (1u << 22)},
        {At(2001, 16, 32, 32, 64, 64), (0u << 17) | (0u << 22) | (1u << 26)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommonData::PackTimeWord(c.time), c.word) << c.time.year << "-" << int(c.time.month);

    DateTime top = CommonData::UnpackTimeWord(0xFFFFFFFFu);
    EXPECT_EQ(top.year, 2063);
    EXPECT_EQ(top.month, 15);
    EXPECT_EQ(top.day, 31);
    EXPECT_EQ(top.hour, 31);
    EXPECT_EQ(top.minute, 63);
    EXPECT_EQ(top.second, 63);
}

}  // namespace
