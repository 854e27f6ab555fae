/*
 * Tests the pure reading functions of the reports library against a RecordingSink: fuel runs,
 * filtered rises and falls of an integer tag, and matches of card codes to truck numbers. Each
 * test builds tags from time texts and checks the readings the sink receives, with no database
 * involved.
 */
#include <gtest/gtest.h>

#include "app/reports/AnalyticsReadings.h"
#include "app/reports/SourceTypes.h"
#include "tests/app/reports/ReportTestSupport.h"

namespace {

using namespace VariableLibrary;
using ReportTests::At;
using ReportTests::Reading;
using ReportTests::RecordingSink;

// Builds the tags in the order given, each time parsed by At.
std::vector<CommonData::IntTag> Tags(const std::vector<std::pair<const char*, int>>& values)
{
    std::vector<CommonData::IntTag> tags;
    for (const auto& [time, value] : values) {
        CommonData::IntTag tag;
        tag.Time = At(time);
        tag.Value = value;
        tags.push_back(tag);
    }
    return tags;
}

// Runs feedFuelRuns over the tags and returns what it sent to the sink; rising picks refuels,
// otherwise drains.
std::vector<Reading> Runs(const std::vector<CommonData::IntTag>& tags, bool rising)
{
    RecordingSink sink;
    feedFuelRuns(tags, rising, sink);
    return sink.readings;
}

TEST(FuelRuns, FastRiseIsARefuelAtTheRecordAfterIt)
{
    auto tags = Tags({{"2024-01-01 10:00:00", 1000}, {"2024-01-01 10:01:00", 1100}, {"2024-01-01 10:02:00", 1300},
                      {"2024-01-01 10:03:00", 1300}});
    // The rise of 300, from 1000 to 1300 over two minutes, is one run. It is reported as 0.3 at
    // 10:03, the first record after the rise ends.
    auto runs = Runs(tags, true);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].time, "2024-01-01 10:03:00");
    EXPECT_NEAR(runs[0].value, 0.3, 1e-6);
    EXPECT_TRUE(Runs(tags, false).empty());
}

TEST(FuelRuns, SmallRunsWaitAndGrow)
{
    // Two rises of 60, half an hour apart, are expected to join into one run of 120, reported as
    // 0.12 after the second rise ends.
    auto runs = Runs(Tags({{"2024-01-01 10:00:00", 1000}, {"2024-01-01 10:01:00", 1060},
                           {"2024-01-01 10:31:00", 1060}, {"2024-01-01 10:32:00", 1120},
                           {"2024-01-01 10:33:00", 1120}}),
                     true);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].time, "2024-01-01 10:33:00");
    EXPECT_NEAR(runs[0].value, 0.12, 1e-6);
}

TEST(FuelRuns, SlowChangesAreNoRunAndSameSecondStepsAlwaysCount)
{
    // A rise of 250 spread over an hour gives no run.
    EXPECT_TRUE(Runs(Tags({{"2024-01-01 10:00:00", 1000}, {"2024-01-01 11:00:00", 1250},
                           {"2024-01-01 12:00:00", 1250}}),
                     true)
                    .empty());
    // A rise of 200 within the same second is expected to count, giving 0.2.
    auto runs = Runs(Tags({{"2024-01-01 10:00:00", 1000}, {"2024-01-01 10:00:00.500", 1200},
                           {"2024-01-01 10:05:00", 1200}}),
                     true);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NEAR(runs[0].value, 0.2, 1e-6);
}

TEST(FuelRuns, RunOpenAtTheEndOfTheDataIsEmitted)
{
    auto drain = Runs(Tags({{"2024-01-01 10:00:00", 2000}, {"2024-01-01 10:01:00", 1900},
                            {"2024-01-01 10:02:00", 1500}}),
                      false);
    ASSERT_EQ(drain.size(), 1u);
    EXPECT_EQ(drain[0].time, "2024-01-01 10:02:00");
    EXPECT_NEAR(drain[0].value, 0.5, 1e-6);
    // A rise of only 100, still open at the end, gives nothing.
    EXPECT_TRUE(Runs(Tags({{"2024-01-01 10:00:00", 1000}, {"2024-01-01 10:01:00", 1100}}), true).empty());
}

TEST(TagChanges, FilterRejectsSmallReversalsAndReportsRunSizes)
{
    auto tags = Tags({{"2024-01-01 10:00:00", 0}, {"2024-01-01 10:01:00", 5}, {"2024-01-01 10:02:00", 30},
                      {"2024-01-01 10:03:00", 25}, {"2024-01-01 10:04:00", 10}, {"2024-01-01 10:05:00", 12}});
    RecordingSink rises;
    // With threshold 10, the rise from 0 to 30 is reported once, at 10:02, with its size 30.
    feedTagChanges(tags, 10, true, rises);
    EXPECT_EQ(rises.readings, (std::vector<Reading>{{"2024-01-01 10:02:00", 30, KindInt}}));
    RecordingSink falls;
    // The falls expected are the start value 0 at 10:00 and the fall of 20, from 30 to 10, at
    // 10:04; the final step from 10 to 12 gives no reading.
    feedTagChanges(tags, 10, false, falls);
    EXPECT_EQ(falls.readings, (std::vector<Reading>{{"2024-01-01 10:00:00", 0, KindInt},
                                                    {"2024-01-01 10:04:00", 20, KindInt}}));

    ChangeFilter filter(10);
    EXPECT_EQ(filter.filter(100), 100);
    EXPECT_EQ(filter.filter(95), 100);   // a first change below the threshold
    EXPECT_EQ(filter.filter(80), 80);    // falling accepted
    EXPECT_EQ(filter.filter(79), 79);    // continuing the accepted direction passes
    EXPECT_EQ(filter.filter(85), 79);    // a small reversal does not
    // 89 is 10 above the held 79, exactly the threshold, and is accepted.
    EXPECT_EQ(filter.filter(89), 89);
}

TEST(TagChanges, ExtremeValuesDoNotOverflow)
{
    RecordingSink rises;
    // The step from INT32_MIN to INT32_MAX does not fit in an int32 difference; the expected
    // reading is INT32_MAX at the second time.
    feedTagChanges(Tags({{"2024-01-01 10:00:00", INT32_MIN}, {"2024-01-01 10:01:00", INT32_MAX}}), 1, true, rises);
    EXPECT_EQ(rises.readings, (std::vector<Reading>{{"2024-01-01 10:01:00", double(INT32_MAX), KindInt}}));
}

TEST(TruckMatches, MatchCardCodesAndMergeTrucksByTime)
{
    auto firstCards = Tags({{"2024-01-01 10:00:00", 77}, {"2024-01-01 12:00:00", 5}, {"2024-01-01 14:00:00", 77}});
    auto firstValues = Tags({{"2024-01-01 10:00:00.400", 300}, {"2024-01-01 14:00:01", 100}});
    auto secondCards = Tags({{"2024-01-01 11:00:00", 77}});
    auto secondValues = Tags({{"2024-01-01 09:00:00", 1}, {"2024-01-01 11:00:00", 250}});

    std::vector<TruckMatch> serials;
    // The serial source records the truck number at each card reading equal to 77; the card 5 at
    // 12:00 gives nothing.
    findTruckMatches(TruckSerialSource, 77, 1001, firstCards, {}, serials);
    findTruckMatches(TruckSerialSource, 77, 1002, secondCards, {}, serials);
    RecordingSink serialSink;
    // The matches of both trucks come out in time order: 1001 at 10:00, 1002 at 11:00 and 1001 at
    // 14:00.
    feedTruckMatches(serials, serialSink);
    EXPECT_EQ(serialSink.readings, (std::vector<Reading>{{"2024-01-01 10:00:00", 1001, KindInt},
                                                         {"2024-01-01 11:00:00", 1002, KindInt},
                                                         {"2024-01-01 14:00:00", 1001, KindInt}}));

    std::vector<TruckMatch> amounts;
    // The fuel source takes the value whose time falls in the same second as the card.
    // 10:00:00.400 matches 10:00:00, and the second truck's 09:00 value matches no card.
    findTruckMatches(TruckFuelSource, 77, 1001, firstCards, firstValues, amounts);
    findTruckMatches(TruckFuelSource, 77, 1002, secondCards, secondValues, amounts);
    RecordingSink amountSink;
    feedTruckMatches(amounts, amountSink);
    // The 14:00 fuelling has no value recorded in its own second.
    EXPECT_EQ(amountSink.readings, (std::vector<Reading>{{"2024-01-01 10:00:00", 300, KindInt},
                                                         {"2024-01-01 11:00:00", 250, KindInt}}));
}

}  // namespace
