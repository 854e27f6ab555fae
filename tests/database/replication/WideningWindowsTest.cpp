#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/replication/WideningWindows.h"
#include "tests/database/DatabaseTestSupport.h"

namespace {

using TestSupport::At;
using Vaultra::Replication::WideningWindows;

// Each window's begin as "yyyy-mm-dd hh:mm:ss", "open" for the last.
std::vector<std::string> Begins(WideningWindows windows)
{
    std::vector<std::string> begins;
    const CommonData::DateTime* begin = nullptr;
    while (windows.Next(begin)) {
        if (!begin) {
            begins.push_back("open");
            continue;
        }
        char text[32];
        snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", begin->year, begin->month, begin->day,
                 begin->hour, begin->minute, begin->second);
        begins.push_back(text);
    }
    return begins;
}

TEST(WideningWindows, BeginEverEarlierUntilNothingStoredIsLeftOut)
{
    EXPECT_EQ(Begins(WideningWindows(At(2010, 5, 5), At(2024, 3, 10, 12, 34, 56))),
              (std::vector<std::string>{"2024-03-10 12:34:56", "2024-03-10 00:00:00", "2024-03-01 00:00:00",
                                        "2024-01-01 00:00:00", "2023-01-01 00:00:00", "2022-01-01 00:00:00",
                                        "2020-01-01 00:00:00", "2016-01-01 00:00:00", "open"}));
}

TEST(WideningWindows, OneWindowWhenEverythingIsAtTheLatestTime)
{
    const CommonData::DateTime time = At(2024, 3, 10, 12, 0, 0);
    EXPECT_EQ(Begins(WideningWindows(time, time)), std::vector<std::string>{"open"});
}

TEST(WideningWindows, EarlyYearsEndOpen)
{
    EXPECT_EQ(Begins(WideningWindows(At(1, 1, 1), At(3, 1, 1))),
              (std::vector<std::string>{"0003-01-01 00:00:00", "0002-01-01 00:00:00", "open"}));
}

}  // namespace
