/*
 * Tests variables built by createVariable over a database fixture. Each test stores readings for
 * an object serial, computes a variable from a Source descriptor and compares the shown points,
 * whose numbers use a comma as the decimal sign. AddEngine and Scaled are helpers: the first
 * stores engine records, the second builds a variable split into scale intervals.
 */
#include <gtest/gtest.h>

#include "app/reports/SourceReadings.h"
#include "tests/app/reports/DatabaseFixture.h"

namespace {

using namespace VariableLibrary;
using ReportTests::At;
using ReportTests::Points;
using ReportTests::Shown;
using ReportTests::Source;

class AnalyticsVariables : public ReportTests::DatabaseTest {
protected:
    // Each tuple is a time, a DRT counter and a WorkTime counter. Every record gets State 1, and
    // the insert must succeed.
    static void AddEngine(int serial, const std::vector<std::tuple<const char*, int, int>>& readings)
    {
        std::vector<CommonData::DieselData> records;
        for (const auto& [time, drt, work] : readings) {
            CommonData::DieselData d;
            d.Time = At(time);
            d.State = 1;
            d.DRT = drt;
            d.WorkTime = work;
            records.push_back(d);
        }
        ASSERT_TRUE(Db()->AddDieselDataList(serial, records));
    }

    // Turns on the scale with intervals of one unit of the given type and recomputes, so the
    // points come one per interval.
    static Common::InterfacePtr<Variable> Scaled(const VariableDescriptor& d, int serial, int unit)
    {
        Common::InterfacePtr<Variable> variable = createVariable(d, Db());
        variable->setSerial(serial);
        variable->setUseScale(true);
        variable->setScaleIntervalType(unit);
        variable->setScaleIntervalValue(1);
        variable->recompute();
        return variable;
    }
};

TEST_F(AnalyticsVariables, RefuelsAndDrainsInTheFuelTag)
{
    const int serial = 201;
    AddObject(serial);
    // Tag 90 holds the fuel level: a rise of 300 by 10:03, then a fall of 300 from 12:00 to 12:02.
    AddInts(serial, 90, {{"2024-01-01 10:00:00", 1000}, {"2024-01-01 10:01:00", 1100}, {"2024-01-01 10:02:00", 1300},
                         {"2024-01-01 10:03:00", 1300}, {"2024-01-01 12:00:00", 1300},
                         {"2024-01-01 12:01:00", 1200}, {"2024-01-01 12:02:00", 1000}});
    EXPECT_EQ(Shown(*Compute(Source(RefuelSource, 0, ValTable), serial)), (Points{{"2024-01-01 10:03:00", "0,30"}}));
    // The drain is still running when the data ends.
    EXPECT_EQ(Shown(*Compute(Source(DrainSource, 0, ValTable), serial)), (Points{{"2024-01-01 12:02:00", "0,30"}}));
    // Serial 299 has no object and no readings, so the variable has no points.
    EXPECT_EQ(Shown(*Compute(Source(RefuelSource, 0, ValTotal), 299)), Points{});
}

TEST_F(AnalyticsVariables, FuelPer100KmAndPerHourUseThePeriodsDifferences)
{
    const int serial = 202;
    AddObject(serial);
    // Over the hour DRT rises by 25000 and WorkTime by 3600, which the expectations below take as
    // 25 litres and 3600 seconds worked.
    AddEngine(serial, {{"2024-01-01 10:00:00", 100000, 1000}, {"2024-01-01 10:30:00", 110000, 2800},
                       {"2024-01-01 11:00:00", 125000, 4600}});
    std::vector<CommonData::GPSData> track;
    for (auto [time, latitude] : std::vector<std::pair<const char*, float>>{
             {"2024-01-01 10:00:00", 55.7f}, {"2024-01-01 10:30:00", 55.8f}, {"2024-01-01 11:00:00", 55.9f}}) {
        CommonData::GPSData g;
        g.Time = At(time);
        g.Latitude = latitude;
        g.Longitude = 37.7f;
        track.push_back(g);
    }
    ASSERT_TRUE(Db()->AddGPSDataList(serial, track));
    // The expected distance is summed from the same two legs of the track, so the check does not
    // depend on the distance formula.
    double km = distanceKm(55.7f, 37.7f, 55.8f, 37.7f) + distanceKm(55.8f, 37.7f, 55.9f, 37.7f);

    auto per100 = Compute(Source(FuelPer100KmSource, 1, ValTotal), serial);
    // The first point is reached through first() and then next(), and it lies at the end of the
    // period.
    per100->first();
    ASSERT_TRUE(per100->next());
    EXPECT_NEAR(per100->toFloat(), 25.0 * 100.0 / km, 1e-3);
    EXPECT_EQ(ReportTests::Text(per100->firstTime()), "2024-01-01 11:00:00");

    // 25 litres in 3600 seconds worked.
    EXPECT_EQ(Shown(*Compute(Source(FuelPerHourSource, 0, ValTotal), serial)),
              (Points{{"2024-01-01 11:00:00", "25,00"}}));
    VariableDescriptor doubled = Source(FuelPerHourSource, 0, ValTotal);
    // The multiplier scales the quotient, so 25,00 becomes 50,00.
    doubled.Multiplier = 2.0f;
    EXPECT_EQ(Shown(*Compute(doubled, serial)), (Points{{"2024-01-01 11:00:00", "50,00"}}));

    // No distance travelled: the quotient is infinite and shows as "-".
    const int parked = 203;
    AddObject(parked);
    // DRT rises by 1000 while WorkTime stays at 1000, and both positions are the same.
    AddEngine(parked, {{"2024-01-01 10:00:00", 100000, 1000}, {"2024-01-01 11:00:00", 101000, 1000}});
    CommonData::GPSData still;
    still.Time = At("2024-01-01 10:00:00");
    still.Latitude = 55.7f;
    still.Longitude = 37.7f;
    CommonData::GPSData stillLater = still;
    stillLater.Time = At("2024-01-01 11:00:00");
    ASSERT_TRUE(Db()->AddGPSDataList(parked, {still, stillLater}));
    EXPECT_EQ(Shown(*Compute(Source(FuelPer100KmSource, 1, ValTotal), parked)), (Points{{"2024-01-01 11:00:00", "-"}}));
    // No time worked: likewise.
    EXPECT_EQ(Shown(*Compute(Source(FuelPerHourSource, 0, ValTotal), parked)), (Points{{"2024-01-01 11:00:00", "-"}}));
}

TEST_F(AnalyticsVariables, EngineIdleTime)
{
    const int serial = 204;
    AddObject(serial);
    // The expectations below take idle time as elapsed time minus time worked. Per hour that is
    // 3600 − 1200 = 2400 s (0:40:00) and 3600 − 300 = 3300 s (0:55:00). In total it is 5100 − 1500
    // = 3600 s. Between readings it is 2100 − 1200 = 900 s and 3000 − 300 = 2700 s.
    AddEngine(serial, {{"2024-01-01 10:05:00", 0, 5000}, {"2024-01-01 10:40:00", 0, 6200},
                       {"2024-01-01 11:30:00", 0, 6500}});
    // 1200 s worked in the 10:00 hour, 300 s in the 11:00 hour.
    EXPECT_EQ(Shown(*Scaled(Source(EngineIdleSource, 0, ValTable), serial, ScaleHours)),
              (Points{{"2024-01-01 10:00:00", "0:40:00"}, {"2024-01-01 11:00:00", "0:55:00"}}));
    // Over the span of the readings, 5100 s, 1500 s worked.
    EXPECT_EQ(Shown(*Compute(Source(EngineIdleSource, 0, ValTotal), serial)), (Points{{"2024-01-01 11:30:00", "1:00:00"}}));
    // Between readings, counted from the first: 2100 s of which 1200 s worked, then 3000 s of which 300 s.
    EXPECT_EQ(Shown(*Compute(Source(EngineIdleSource, 0, ValTable), serial)),
              (Points{{"2024-01-01 10:40:00", "0:15:00"}, {"2024-01-01 11:30:00", "0:45:00"}}));

    VariableDescriptor multiplied = Source(EngineIdleSource, 0, ValTotal);
    multiplied.Multiplier = 3.0f;
    auto idle = Compute(multiplied, serial);
    // A multiplier of 3 is not applied to idle time: the value stays a duration of 1:00:00.
    EXPECT_EQ(idle->valueKind(), KindDuration);
    EXPECT_EQ(Shown(*idle), (Points{{"2024-01-01 11:30:00", "1:00:00"}}));
}

TEST_F(AnalyticsVariables, RisesAndFallsOfAnIntegerTag)
{
    const int serial = 205;
    AddObject(serial);
    AddInts(serial, 12, {{"2024-01-01 10:00:00", 0}, {"2024-01-01 10:01:00", 5}, {"2024-01-01 10:02:00", 30},
                         {"2024-01-01 10:03:00", 25}, {"2024-01-01 10:04:00", 10}, {"2024-01-01 10:05:00", 12}});
    // These six values are the same as in the TagChanges test and give the same readings as
    // feedTagChanges with threshold 10 did there.
    EXPECT_EQ(Shown(*Compute(Source(TagRiseSource, 0, ValTable, 10, 12), serial)),
              (Points{{"2024-01-01 10:02:00", "30"}}));
    EXPECT_EQ(Shown(*Compute(Source(TagFallSource, 0, ValTable, 10, 12), serial)),
              (Points{{"2024-01-01 10:00:00", "0"}, {"2024-01-01 10:04:00", "20"}}));
    // The total of falls is 20, from the one fall of 30 to 10, shown at its time; the 0 at 10:00
    // adds nothing.
    EXPECT_EQ(Shown(*Compute(Source(TagFallSource, 0, ValTotal, 10, 12), serial)),
              (Points{{"2024-01-01 10:04:00", "20"}}));
}

}  // namespace
