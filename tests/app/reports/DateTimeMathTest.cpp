#include <gtest/gtest.h>

#include "app/reports/DateTimeMath.h"
#include "app/reports/Scale.h"
#include "tests/app/reports/ReportTestSupport.h"

namespace {

using namespace VariableLibrary;
using ReportTests::At;
using ReportTests::Text;

TEST(DateTimeMath, SecondsBetweenFollowsTheCalendar)
{
    EXPECT_EQ(secondsBetween(At("2023-02-28 23:00:00"), At("2023-03-01 01:00:00")), 7200);
    EXPECT_EQ(secondsBetween(At("2024-02-28 23:00:00"), At("2024-03-01 01:00:00")), 93600);
    EXPECT_EQ(secondsBetween(At("2024-03-01 01:00:00"), At("2024-02-28 23:00:00")), 93600);
    EXPECT_EQ(secondsBetween(At("2100-02-28 00:00:00"), At("2100-03-01 00:00:00")), 86400);
    EXPECT_EQ(secondsBetween(At("2000-02-28 00:00:00"), At("2000-03-01 00:00:00")), 2 * 86400);
    EXPECT_EQ(secondsBetween(At("2024-05-05 10:00:00.100"), At("2024-05-05 10:00:00.900")), 0);
    EXPECT_EQ(secondsBetween(At("1999-12-31 23:59:59"), At("2000-01-01 00:00:00")), 1);
}

TEST(DateTimeMath, ComparisonsIgnoreMilliseconds)
{
    DateTime a = At("2024-05-05 10:00:00.100");
    DateTime b = At("2024-05-05 10:00:00.900");
    EXPECT_TRUE(isEqual(a, b));
    EXPECT_FALSE(differs(a, b));
    EXPECT_FALSE(isLater(a, b));
    EXPECT_TRUE(isEarlier(a, At("2024-05-05 10:00:01")));
    EXPECT_TRUE(isLater(At("2024-05-05 10:00:01"), a));
    std::string text;
    formatDateTime(At("2009-03-05 07:04:09"), text);
    EXPECT_EQ(text, "05.03.2009 07:04:09");
}

TEST(DateTimeMath, CalendarStepsClampAndSaturate)
{
    EXPECT_EQ(Text(addMonths(At("2024-01-31 10:00:00"), 1)), "2024-02-29 10:00:00");
    EXPECT_EQ(Text(addMonths(At("2023-01-31 10:00:00"), 1)), "2023-02-28 10:00:00");
    EXPECT_EQ(Text(addMonths(At("2023-11-15 00:00:00"), 14)), "2025-01-15 00:00:00");
    EXPECT_EQ(Text(addMonths(At("2023-03-15 00:00:00"), -3)), "2022-12-15 00:00:00");
    EXPECT_EQ(Text(addYears(At("2024-02-29 12:00:00"), 1)), "2025-02-28 12:00:00");
    EXPECT_EQ(Text(addDays(At("2024-02-28 12:00:00"), 2)), "2024-03-01 12:00:00");
    EXPECT_EQ(Text(addSeconds(At("2024-12-31 23:59:59"), 1)), "2025-01-01 00:00:00");
    EXPECT_EQ(Text(addYears(At("65530-06-01 00:00:00"), 10)), "65535-12-31 23:59:59");
    EXPECT_EQ(Text(addSeconds(At("0001-01-01 00:00:00"), -400LL * 86400 * 365)), "0000-01-01 00:00:00");
    // Damaged fields are taken as the nearest valid value.
    EXPECT_EQ(Text(addSeconds(At("2023-13-40 25:61:61"), 0)), "2023-12-31 23:59:59");
}

TEST(DateTimeMath, ScaleUnitsAndShiftStarts)
{
    DateTime t = At("2024-02-29 13:47:12");
    EXPECT_EQ(Text(truncateToUnit(t, ScaleMinutes)), "2024-02-29 13:00:00");
    EXPECT_EQ(Text(truncateToUnit(t, ScaleHours)), "2024-02-29 13:00:00");
    EXPECT_EQ(Text(truncateToUnit(t, ScaleDays)), "2024-02-29 00:00:00");
    EXPECT_EQ(Text(truncateToUnit(t, ScaleMonths)), "2024-02-01 00:00:00");
    EXPECT_EQ(Text(truncateToUnit(t, ScaleYears)), "2024-01-01 00:00:00");
    EXPECT_EQ(Text(truncateForFill(t, ScaleMinutes)), "2024-02-29 13:47:12");
    EXPECT_EQ(Text(addUnits(t, ScaleMinutes, 15)), "2024-02-29 14:02:12");
    EXPECT_EQ(Text(addUnits(t, ScaleMonths, 12)), "2025-02-28 13:47:12");
    EXPECT_FALSE(isValidScale(5, 1));
    EXPECT_FALSE(isValidScale(1, 0));
    EXPECT_TRUE(isValidScale(0, 1));

    DateTime eight = At("0000-00-00 08:00:00");
    EXPECT_EQ(Text(shiftStart(At("2024-03-01 03:00:00"), eight, 12)), "2024-02-29 20:00:00");
    EXPECT_EQ(Text(shiftStart(At("2024-03-01 08:00:00"), eight, 12)), "2024-03-01 08:00:00");
    EXPECT_EQ(Text(shiftStart(At("2024-03-01 19:59:59"), eight, 12)), "2024-03-01 08:00:00");
    EXPECT_EQ(Text(shiftStart(At("2024-03-01 07:00:00"), eight, 24)), "2024-02-29 08:00:00");
    EXPECT_EQ(Text(shiftStart(At("2024-03-01 09:00:00"), eight, 8)), "2024-03-01 08:00:00");
    EXPECT_EQ(Text(shiftStart(At("2024-03-01 12:00:00"), eight, 30)), "2024-02-29 08:00:00");
}

}  // namespace
