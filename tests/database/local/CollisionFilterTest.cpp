#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/local/CollisionFilter.h"
#include "tests/database/DatabaseTestSupport.h"

namespace {

using TestSupport::At;

// Times are minutes of one day as hhmm.
CommonData::DateTime Time(int hhmm)
{
    return At(2024, 3, 10, hhmm / 100, hhmm % 100, 0);
}

int Hhmm(const CommonData::DateTime& time)
{
    return time.hour * 100 + time.minute;
}

struct Case {
    std::string name;
    std::vector<int> stored;     // in storage order
    std::vector<int> delivered;  // in order
    std::vector<std::pair<int, int>> runs;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class CollisionFilterTest : public ::testing::TestWithParam<Case> {};

TEST_P(CollisionFilterTest, WithholdsRunsThatGoBackInTime)
{
    const Case& c = GetParam();
    Vaultra::CollisionFilter filter(true);
    std::vector<int> delivered;
    for (int hhmm : c.stored)
        if (filter.Accept(Time(hhmm)))
            delivered.push_back(hhmm);
    CommonData::CollisionIntervals runs;
    runs.emplace_back(Time(1), Time(2));  // what the caller had: kept, in front
    filter.Finish(runs);

    EXPECT_EQ(delivered, c.delivered);
    ASSERT_EQ(runs.size(), c.runs.size() + 1);
    EXPECT_EQ(Hhmm(runs.front().begin), 1);
    auto run = std::next(runs.begin());
    for (const auto& expected : c.runs) {
        EXPECT_EQ(Hhmm(run->begin), expected.first);
        EXPECT_EQ(Hhmm(run->end), expected.second);
        ++run;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CollisionFilterTest,
    ::testing::Values(
        Case{"RunClosedByLaterTime", {1000, 1005, 1010, 900, 905, 1010, 1015}, {1000, 1005, 1010, 1015}, {{900, 1010}}},
        Case{"RunOpenAtTheEnd", {1000, 900}, {1000}, {{900, 900}}},
        Case{"EqualTimesAreNoCollision", {1000, 1000}, {1000, 1000}, {}},
        Case{"RunEndIsLastRowReadNotLatest", {1000, 800, 930, 845, 1001}, {1000, 1001}, {{800, 845}}},
        Case{"TwoRuns", {1000, 900, 1100, 1030, 1200}, {1000, 1100, 1200}, {{900, 900}, {1030, 1030}}},
        Case{"NothingStored", {}, {}, {}}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(CollisionFilterOff, DeliversEverythingAndReportsNothing)
{
    Vaultra::CollisionFilter filter(false);
    EXPECT_TRUE(filter.Accept(Time(1000)));
    EXPECT_TRUE(filter.Accept(Time(900)));
    CommonData::CollisionIntervals runs;
    filter.Finish(runs);
    EXPECT_TRUE(runs.empty());
}

TEST(CollisionFilterMilliseconds, PlayNoPart)
{
    Vaultra::CollisionFilter filter(true);
    CommonData::DateTime first = Time(1000);
    first.msecond = 200;
    CommonData::DateTime second = Time(1000);
    second.msecond = 100;
    EXPECT_TRUE(filter.Accept(first));
    EXPECT_TRUE(filter.Accept(second));
}

}  // namespace
