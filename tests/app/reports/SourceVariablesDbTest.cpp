/*
 * Runs source variables against a test database: each test adds an object by serial, stores tag,
 * diesel, GPS or system records for it and builds a variable from a descriptor made by Source
 * (source type, a second value, value type, up to two parameters). Compute reads the records for a
 * serial into a series, which Shown turns into time and text pairs, with reals shown with a comma
 * and two decimals and durations as h:mm:ss. The tests trace how tag and engine numbers, record
 * validity, scales, ranges, shifts and a stop request shape that series.
 */
#include <gtest/gtest.h>

#include "app/reports/ComputationStop.h"
#include "app/reports/SourceReadings.h"
#include "tests/app/reports/DatabaseFixture.h"

namespace {

using namespace VariableLibrary;
using ReportTests::At;
using ReportTests::Points;
using ReportTests::Shown;
using ReportTests::Source;
using ReportTests::W;

class SourceVariables : public ReportTests::DatabaseTest {};

// Builds a tag of any kind with a time, tag number and value; the last Source parameter selects
// tags by that number.
template <class Tag, class Value>
Tag MakeTag(const char* time, int number, Value value)
{
    Tag tag;
    tag.Time = At(time);
    tag.Number = number;
    tag.Value = value;
    return tag;
}

TEST_F(SourceVariables, TagsOfEachKind)
{
    const int serial = 101;
    AddObject(serial);
    // Tag 2's reading must not appear, since the variable below asks for tag 1.
    ASSERT_TRUE(Db()->AddBitTagList(serial, {MakeTag<CommonData::BitTag>("2024-01-01 10:00:00", 1, true),
                                             MakeTag<CommonData::BitTag>("2024-01-01 10:01:00", 1, false),
                                             MakeTag<CommonData::BitTag>("2024-01-01 10:02:00", 2, true)}));
    ASSERT_TRUE(Db()->AddByteTagList(serial, {MakeTag<CommonData::ByteTag>("2024-01-01 10:00:00", 1, int8_t(-5)),
                                              MakeTag<CommonData::ByteTag>("2024-01-01 10:01:00", 1, int8_t(120))}));
    ASSERT_TRUE(Db()->AddIntTagList(serial, {MakeTag<CommonData::IntTag>("2024-01-01 10:00:00", 1, 3725),
                                             MakeTag<CommonData::IntTag>("2024-01-01 10:30:00", 1, 4000),
                                             MakeTag<CommonData::IntTag>("2024-01-01 11:15:00", 1, 4100),
                                             MakeTag<CommonData::IntTag>("2024-01-01 10:00:00", 2, 99)}));
    // The two readings of tag 1 share one second; 12.345 + 1.0 = 13.345 shows as 13,35.
    ASSERT_TRUE(Db()->AddFloatTagList(serial, {MakeTag<CommonData::FloatTag>("2024-01-01 10:00:00", 1, 12.345f),
                                               MakeTag<CommonData::FloatTag>("2024-01-01 10:00:00.500", 1, 1.0f)}));

    EXPECT_EQ(Shown(*Compute(Source(BitTagSource, 0, ValTable, 1), serial)),
              (Points{{"2024-01-01 10:00:00", "1"}, {"2024-01-01 10:01:00", "0"}}));
    EXPECT_EQ(Shown(*Compute(Source(ByteTagSource, 0, ValTable, 1), serial)),
              (Points{{"2024-01-01 10:00:00", "-5"}, {"2024-01-01 10:01:00", "120"}}));
    // Two readings in one second make one point, summed.
    EXPECT_EQ(Shown(*Compute(Source(FloatTagSource, 0, ValTable, 1), serial)),
              (Points{{"2024-01-01 10:00:00", "13,35"}}));

    VariableDescriptor duration = Source(IntTagSource, 0, ValTable, 1);
    // Shown as durations, 3725 s is 1:02:05, 4000 s is 1:06:40 and 4100 s is 1:08:20.
    duration.TagValueType = TagDuration;
    EXPECT_EQ(Shown(*Compute(duration, serial)), (Points{{"2024-01-01 10:00:00", "1:02:05"},
                                                         {"2024-01-01 10:30:00", "1:06:40"},
                                                         {"2024-01-01 11:15:00", "1:08:20"}}));

    // Hourly differences of a counter, as a real with a multiplier.
    VariableDescriptor hourly = Source(IntTagSource, 1, ValTable, 1);
    // With the second Source argument 1 the series holds differences: 4000 − 3725 = 275 at 10:30
    // and 4100 − 4000 = 100 at 11:15, each filed in the hour of its later reading; times 0.5 they
    // show as 137,50 at 10:00 and 50,00 at 11:00.
    hourly.Multiplier = 0.5f;
    // Made directly rather than through Compute, so the scale can be set before the series is
    // computed.
    auto variable = VariableLibrary::createVariable(hourly, Db());
    Common::InterfacePtr<Variable> held = variable;
    held->setSerial(serial);
    held->setUseScale(true);
    held->setScaleIntervalType(ScaleHours);
    held->setScaleIntervalValue(1);
    held->recompute();
    // A real multiplier turns the integer tag into a float series.
    EXPECT_EQ(held->valueKind(), KindFloat);
    EXPECT_EQ(Shown(*held), (Points{{"2024-01-01 10:00:00", "137,50"}, {"2024-01-01 11:00:00", "50,00"}}));
    // These are the times of the first and last readings read, not the start of the last hourly
    // bucket.
    EXPECT_EQ(ReportTests::Text(held->firstTime()), "2024-01-01 10:00:00");
    EXPECT_EQ(ReportTests::Text(held->lastTime()), "2024-01-01 11:15:00");

    // Only the range is read.
    held->setUseScale(false);
    // With calc type 0 and multiplier 0 the reading is shown raw, as the integer 4000.
    held->setMultiplier(0.0f);
    held->setCalcType(0);
    held->setUseRange(true);
    // Only the 10:30 reading falls between 10:15 and 11:00.
    held->setRangeBegin(At("2024-01-01 10:15:00"));
    held->setRangeEnd(At("2024-01-01 11:00:00"));
    held->recompute();
    EXPECT_EQ(Shown(*held), (Points{{"2024-01-01 10:30:00", "4000"}}));
}

TEST_F(SourceVariables, IterationVisitsEveryPointOnce)
{
    const int serial = 102;
    AddObject(serial);
    ASSERT_TRUE(Db()->AddIntTagList(serial, {MakeTag<CommonData::IntTag>("2024-02-01 10:00:00", 7, 1)}));
    auto one = Compute(Source(IntTagSource, 0, ValTable, 7), serial);
    // first() rewinds; the first next() moves onto the only point and the second reports the end,
    // after which toInt and currentTime still give that point.
    one->first();
    EXPECT_TRUE(one->next());
    EXPECT_FALSE(one->next());
    EXPECT_EQ(one->toInt(), 1);
    CommonData::DateTime time;
    one->currentTime(time);
    EXPECT_EQ(ReportTests::Text(time), "2024-02-01 10:00:00");

    // Tag 8 has no readings: next() fails at once and firstTime is the all-zero time.
    auto none = Compute(Source(IntTagSource, 0, ValTable, 8), serial);
    EXPECT_FALSE(none->next());
    EXPECT_TRUE(ReportTests::Text(none->firstTime()) == "0000-00-00 00:00:00");
}

TEST_F(SourceVariables, RecordsWhoseTimeRunsBackAreWithheldAndReported)
{
    const int serial = 103;
    AddObject(serial);
    // The 09:00 reading comes after 10:05, so its time runs back; it is withheld and listed in
    // collisions(), and the total is 1 + 2 + 3 = 6, placed at the last time, 10:10.
    ASSERT_TRUE(Db()->AddIntTagList(serial, {MakeTag<CommonData::IntTag>("2024-03-01 10:00:00", 1, 1),
                                             MakeTag<CommonData::IntTag>("2024-03-01 10:05:00", 1, 2),
                                             MakeTag<CommonData::IntTag>("2024-03-01 09:00:00", 1, 50),
                                             MakeTag<CommonData::IntTag>("2024-03-01 10:10:00", 1, 3)}));
    auto variable = Compute(Source(IntTagSource, 0, ValTotal, 1), serial);
    EXPECT_FALSE(variable->collisions().empty());
    EXPECT_EQ(Shown(*variable), (Points{{"2024-03-01 10:10:00", "6"}}));
}

// Builds a record for engine number with given state and counters; fixed fields give -56 coolant,
// 3.5 oil pressure and -100 × i on thermocouple i.
CommonData::DieselData Engine(const char* time, int number, uint8_t state, int drt, int work)
{
    CommonData::DieselData d;
    d.Time = At(time);
    d.Number = uint8_t(number);
    d.State = state;
    d.DRT = drt;
    d.WorkTime = work;
    d.RefrigTemp = int8_t(200);
    d.OilPress = 35;
    d.OilTemp = 95;
    d.AirTemp = -12;
    d.FuelLevel = 410;
    for (int i = 0; i < 6; ++i)
        d.Thermopairs[i] = int16_t(-100 * i);
    return d;
}

TEST_F(SourceVariables, DieselFiguresOfOneEngine)
{
    const int serial = 104;
    AddObject(serial);
    // Engine 0's valid records have states 1 and 3; the 10:30 record has state 0, so its counters
    // 999999 and 9999 must enter no figure; engine 1's record is picked only by the last check.
    ASSERT_TRUE(Db()->AddDieselDataList(serial, {Engine("2024-01-01 10:00:00", 0, 1, 100000, 1000),
                                                 Engine("2024-01-01 10:30:00", 0, 0, 999999, 9999),
                                                 Engine("2024-01-01 11:00:00", 0, 3, 112345, 4600),
                                                 Engine("2024-01-01 11:00:00", 1, 1, 5, 7)}));
    // Fuel used and time worked over the period: differences of the counters.
    EXPECT_EQ(Shown(*Compute(Source(FuelCounterSource, 1, ValTotal), serial)),
              (Points{{"2024-01-01 11:00:00", "12,35"}}));
    // Fuel counters differ by 112345 − 100000 = 12345, read as 12.345 and shown 12,35; work time
    // by 4600 − 1000 = 3600 s, one hour.
    EXPECT_EQ(Shown(*Compute(Source(WorkTimeSource, 1, ValTotal), serial)), (Points{{"2024-01-01 11:00:00", "1:00:00"}}));
    EXPECT_EQ(Shown(*Compute(Source(CoolantTempSource, 0, ValMaximum), serial)),
              (Points{{"2024-01-01 11:00:00", "-56"}}));
    EXPECT_EQ(Shown(*Compute(Source(OilPressureSource, 0, ValTable), serial)),
              (Points{{"2024-01-01 10:00:00", "3,50"}, {"2024-01-01 11:00:00", "3,50"}}));
    // Counts the two valid records of engine 0, not its three records.
    EXPECT_EQ(Shown(*Compute(Source(OilTempSource, 0, ValCounter), serial)), (Points{{"2024-01-01 11:00:00", "2"}}));
    EXPECT_EQ(Shown(*Compute(Source(AirTempSource, 0, ValMinimum), serial)), (Points{{"2024-01-01 11:00:00", "-12"}}));
    EXPECT_EQ(Shown(*Compute(Source(FuelLevelSource, 0, ValAverage), serial)),
              (Points{{"2024-01-01 11:00:00", "410,00"}}));
    // The last two arguments are engine number and thermocouple index: index 5 reads -100 × 5 =
    // -500; index 6 reads nothing.
    EXPECT_EQ(Shown(*Compute(Source(ThermocoupleSource, 0, ValTable, 0, 5), serial)),
              (Points{{"2024-01-01 10:00:00", "-500"}, {"2024-01-01 11:00:00", "-500"}}));
    EXPECT_TRUE(Shown(*Compute(Source(ThermocoupleSource, 0, ValTable, 0, 6), serial)).empty());
    // Engine number 1 selects only the fourth record, with 7 s of work time.
    EXPECT_EQ(Shown(*Compute(Source(WorkTimeSource, 0, ValTable, 1), serial)), (Points{{"2024-01-01 11:00:00", "0:00:07"}}));
}

CommonData::GPSData Fix(const char* time, float latitude, float longitude, int speed)
{
    CommonData::GPSData g;
    g.Time = At(time);
    g.Latitude = latitude;
    g.Longitude = longitude;
    g.Speed = speed;
    return g;
}

TEST_F(SourceVariables, SpeedAndMileage)
{
    const int serial = 105;
    AddObject(serial);
    // The 10:10 speed -126 reads as 130 through its unsigned low byte; the (0, 0) fix at 10:20
    // breaks the track.
    ASSERT_TRUE(Db()->AddGPSDataList(
        serial, {Fix("2024-01-01 10:00:00", 55.7f, 37.6f, 40), Fix("2024-01-01 10:10:00", 55.7f, 37.7f, -126),
                 Fix("2024-01-01 10:20:00", 0.0f, 0.0f, 0), Fix("2024-01-01 10:30:00", 55.8f, 37.7f, 60),
                 Fix("2024-01-01 10:40:00", 55.9f, 37.7f, 90)}));
    // 130 km/h as the logger's signed byte left it: never negative, and the
    // maximum; a multiplier scales the unsigned value.
    EXPECT_EQ(Shown(*Compute(Source(SpeedSource, 0, ValMaximum), serial)), (Points{{"2024-01-01 10:40:00", "130"}}));
    // The (0, 0) fix still gives a speed reading, so the minimum is 0.
    EXPECT_EQ(Shown(*Compute(Source(SpeedSource, 0, ValMinimum), serial)), (Points{{"2024-01-01 10:40:00", "0"}}));
    VariableDescriptor doubled = Source(SpeedSource, 0, ValMaximum);
    doubled.Multiplier = 2.0f;
    // Multiplier 2.0 doubles the unsigned 130 to 260 and makes the series real.
    EXPECT_EQ(Shown(*Compute(doubled, serial)), (Points{{"2024-01-01 10:40:00", "260,00"}}));
    EXPECT_EQ(Shown(*Compute(Source(SpeedSource, 0, ValTable), serial))[1],
              (Points::value_type{"2024-01-01 10:10:00", "130"}));

    // Every leg counts, the first one included; the jump over the invalid
    // point does not.
    double legs = distanceKm(55.7f, 37.6f, 55.7f, 37.7f) + distanceKm(55.8f, 37.7f, 55.9f, 37.7f);
    // The second argument 1 with ValTotal gives one point: the legs 10:00 to 10:10 and 10:30 to
    // 10:40 summed, with firstTime the first fix.
    auto mileage = Compute(Source(MileageSource, 1, ValTotal), serial);
    mileage->first();
    ASSERT_TRUE(mileage->next());
    EXPECT_NEAR(mileage->toFloat(), legs, 1e-3);
    EXPECT_EQ(ReportTests::Text(mileage->firstTime()), "2024-01-01 10:00:00");

    // A one-day scale puts every leg of 2024-01-01 into one bucket, so its one point equals the
    // total.
    auto daily = VariableLibrary::createVariable(Source(MileageSource, 1, ValTable), Db());
    Common::InterfacePtr<Variable> held = daily;
    held->setSerial(serial);
    held->setUseScale(true);
    held->setScaleIntervalType(ScaleDays);
    held->setScaleIntervalValue(1);
    held->recompute();
    held->first();
    ASSERT_TRUE(held->next());
    EXPECT_NEAR(held->toFloat(), legs, 1e-3);
    EXPECT_FALSE(held->next());
}

TEST_F(SourceVariables, SystemEventsShowOnAndOff)
{
    const int serial = 106;
    AddObject(serial);
    CommonData::SysData on;
    on.Time = At("2024-01-01 08:00:00");
    CommonData::SysData off = on;
    off.Time = At("2024-01-01 17:00:00");
    // A default Type reads as on and Type 2 as off, shown as the two OnOffSource labels.
    off.Type = 2;
    ASSERT_TRUE(Db()->AddSysDataList(serial, {on, off}));
    EXPECT_EQ(Shown(*Compute(Source(OnOffSource, 0, ValTable), serial)),
              (Points{{"2024-01-01 08:00:00", W("Вкл")}, {"2024-01-01 17:00:00", W("Выкл")}}));
}

TEST_F(SourceVariables, ShiftWorkRewritesTheScale)
{
    const int serial = 107;
    AddObject(serial);
    ASSERT_TRUE(Db()->AddIntTagList(serial, {MakeTag<CommonData::IntTag>("2024-01-01 09:00:00", 1, 1),
                                             MakeTag<CommonData::IntTag>("2024-01-02 21:30:00", 1, 2),
                                             MakeTag<CommonData::IntTag>("2024-01-02 22:00:00", 1, 3)}));
    Common::InterfacePtr<Variable> variable = VariableLibrary::createVariable(Source(IntTagSource, 0, ValTable, 1), Db());
    variable->setSerial(serial);
    // Shift work from 08:00 for 12 hours makes recompute rewrite the scale to 12-hour buckets at
    // 08:00 and 20:00; only the time of the begin counts, its date being zero.
    variable->setShiftWork(true);
    variable->setShiftBegin(At("0000-00-00 08:00:00"));
    variable->setShiftHourCount(12);
    variable->recompute();
    EXPECT_TRUE(variable->useScale());
    EXPECT_EQ(variable->scaleIntervalType(), ScaleHours);
    EXPECT_EQ(variable->scaleIntervalValue(), 12);
    // Buckets without readings show 0; the 2024-01-02 20:00 bucket holds 2 and 3 and shows 3, not
    // their sum 5.
    EXPECT_EQ(Shown(*variable), (Points{{"2024-01-01 08:00:00", "1"}, {"2024-01-01 20:00:00", "0"},
                                        {"2024-01-02 08:00:00", "0"}, {"2024-01-02 20:00:00", "3"}}));
}

// Asked to stop, a long computation leaves in the middle with an empty series
// (never half of one); it computes whole again once no stop is asked.
TEST_F(SourceVariables, AComputationAskedToStopLeavesNoHalfSeries)
{
    const int serial = 131;
    // One reading per second from midnight: hour i / 3600, minute i / 60 % 60, second i % 60, so
    // the last is 9999 s = 02:46:39.
    const int readings = 10000;
    AddObject(serial);
    std::vector<CommonData::IntTag> tags;
    for (int i = 0; i < readings; ++i) {
        CommonData::IntTag tag = MakeTag<CommonData::IntTag>("2024-01-01 00:00:00", 1, i);
        tag.Time.hour = uint8_t(i / 3600);
        tag.Time.minute = uint8_t(i / 60 % 60);
        tag.Time.second = uint8_t(i % 60);
        tags.push_back(tag);
    }
    ASSERT_TRUE(Db()->AddIntTagList(serial, tags));
    Common::InterfacePtr<Variable> variable =
        VariableLibrary::createVariable(Source(IntTagSource, 0, ValTable, 1), Db());
    variable->setSerial(serial);

    std::atomic<bool> stop{true};
    // The flag is set before recompute, which throws ComputationStopped; clearing it with nullptr
    // lets the next recompute run whole.
    setComputationStopFlag(&stop);
    EXPECT_THROW(variable->recompute(), ComputationStopped);
    setComputationStopFlag(nullptr);
    // After the throw the series is empty, not partly filled.
    EXPECT_TRUE(Shown(*variable).empty());

    variable->recompute();
    EXPECT_EQ(Shown(*variable).size(), size_t(readings));
}

}  // namespace
