/*
 * Tests the feed functions that turn raw logger records (diesel data, GPS fixes, tags and system
 * events) into readings of time, value and value kind, gathered by a RecordingSink. Each test
 * builds records with the helpers below, feeds them and compares the sink with expected tables, so
 * byte reinterpretation, scaling, record validity, index bounds and running mileage are checked
 * without a database.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/reports/SourceReadings.h"
#include "app/reports/SourceTypes.h"
#include "tests/app/reports/ReportTestSupport.h"

namespace {

using namespace VariableLibrary;
using ReportTests::At;
using ReportTests::Reading;
using ReportTests::RecordingSink;

// Field values are chosen to expose conversions: int8_t(200) is stored as -56, DRT 12345 reads as
// a fuel counter of 12.345, and thermocouple i holds 100 × (i + 1).
CommonData::DieselData Engine(const char* time, uint8_t state)
{
    CommonData::DieselData d;
    d.Time = At(time);
    d.State = state;
    d.DRT = 12345;
    d.WorkTime = 3600;
    d.RefrigTemp = int8_t(200);
    d.OilPress = 35;
    d.OilTemp = 90;
    d.AirTemp = -20;
    d.FuelLevel = -300;
    for (int i = 0; i < 6; ++i)
        d.Thermopairs[i] = int16_t(100 * (i + 1));
    return d;
}

CommonData::GPSData Fix(const char* time, float latitude, float longitude, int speed = 0)
{
    CommonData::GPSData g;
    g.Time = At(time);
    g.Latitude = latitude;
    g.Longitude = longitude;
    g.Speed = speed;
    return g;
}

TEST(SourceReadings, DieselFiguresFromValidRecordsOnly)
{
    // The second record, state 0x02, yields nothing for any source; only the 0x03 record at
    // 10:00:00 makes each source's one reading.
    std::vector<CommonData::DieselData> records = {Engine("2024-01-01 10:00:00", 0x03),
                                                   Engine("2024-01-01 10:01:00", 0x02)};
    // int8_t(200) is -56, so the expected pressure is -5.6, a signed byte over ten, as 35 gives
    // 3.5 below.
    records[0].OilPress = int8_t(200);
    struct Expect {
        int source;
        double value;
        int kind;
    };
    std::vector<Expect> table = {
        {FuelCounterSource, 12.345, KindFloat}, {WorkTimeSource, 3600, KindInt},
        {CoolantTempSource, -56, KindByte},     {OilPressureSource, -5.6, KindFloat},
        {OilTempSource, 90, KindByte},          {AirTempSource, -20, KindByte},
        {FuelLevelSource, -300, KindInt},
    };
    for (const Expect& e : table) {
        RecordingSink sink;
        feedDiesel(records, e.source, 0, sink);
        ASSERT_EQ(sink.readings.size(), 1u) << "source " << e.source;
        EXPECT_EQ(sink.readings[0].time, "2024-01-01 10:00:00");
        EXPECT_NEAR(sink.readings[0].value, e.value, 1e-5) << "source " << e.source;
        EXPECT_EQ(sink.readings[0].kind, e.kind) << "source " << e.source;
    }
    RecordingSink pressure;
    records[0].OilPress = 35;
    feedDiesel(records, OilPressureSource, 0, pressure);
    EXPECT_NEAR(pressure.readings[0].value, 3.5, 1e-6);
}

TEST(SourceReadings, ThermocoupleIndexMustNameOneOfSix)
{
    std::vector<CommonData::DieselData> records = {Engine("2024-01-01 10:00:00", 1)};
    RecordingSink last;
    // Index 5, the last of six, reads Thermopairs[5] = 100 × 6 = 600.
    feedDiesel(records, ThermocoupleSource, 5, last);
    EXPECT_EQ(last.readings, (std::vector<Reading>{{"2024-01-01 10:00:00", 600, KindInt}}));
    // Each of these lies outside 0..5 and yields no reading at all, neither clamped nor wrapped.
    for (int index : {6, 65535, -1}) {
        RecordingSink none;
        feedDiesel(records, ThermocoupleSource, index, none);
        EXPECT_TRUE(none.readings.empty()) << index;
    }
}

TEST(SourceReadings, SpeedIsTheLowByteUnsigned)
{
    // The logger's byte: 130 km/h may be stored as 130 or, read signed on the
    // way in, as -126; both are 130 km/h.
    RecordingSink sink;
    // Only the low byte counts, read unsigned: -126 + 256 = 130, 256 + 5 gives 5, and 255 stays
    // 255.
    feedSpeed({Fix("2024-01-01 10:00:00", 0, 0, 90), Fix("2024-01-01 10:00:01", 0, 0, 130),
               Fix("2024-01-01 10:00:02", 0, 0, -126), Fix("2024-01-01 10:00:03", 0, 0, 255),
               Fix("2024-01-01 10:00:04", 0, 0, 256 + 5)},
              sink);
    EXPECT_EQ(sink.readings, (std::vector<Reading>{{"2024-01-01 10:00:00", 90, KindInt},
                                                   {"2024-01-01 10:00:01", 130, KindInt},
                                                   {"2024-01-01 10:00:02", 130, KindInt},
                                                   {"2024-01-01 10:00:03", 255, KindInt},
                                                   {"2024-01-01 10:00:04", 5, KindInt}}));
}

TEST(SourceReadings, MileageCountsFromTheFirstValidPoint)
{
    RecordingSink sink;
    // Traced: the fix at latitude 0.5 makes no reading, so counting starts at 10:00:01 with 0; the
    // (0, 0) fix breaks the track, so 10:00:04 adds nothing and only starts the next leg; the
    // fixes at -55.9, 91 and NaN add nothing.
    feedMileage({Fix("2024-01-01 10:00:00", 0.5f, 37.6f), Fix("2024-01-01 10:00:01", 55.7f, 37.6f),
                 Fix("2024-01-01 10:00:02", 55.7f, 37.7f), Fix("2024-01-01 10:00:03", 0.0f, 0.0f),
                 Fix("2024-01-01 10:00:04", 55.8f, 37.7f), Fix("2024-01-01 10:00:05", 55.9f, 37.7f),
                 Fix("2024-01-01 10:00:06", -55.9f, 37.7f), Fix("2024-01-01 10:00:07", 91.0f, 37.7f),
                 Fix("2024-01-01 10:00:08", std::numeric_limits<float>::quiet_NaN(), 37.7f)},
                sink);
    // 0.1° of longitude at 55.7° is about 111.2 km × cos 55.7° ≈ 6.28 km; 0.1° of latitude is
    // about 11.1 km.
    double firstLeg = distanceKm(55.7f, 37.6f, 55.7f, 37.7f);
    double secondLeg = distanceKm(55.8f, 37.7f, 55.9f, 37.7f);
    EXPECT_NEAR(firstLeg, 6.28, 0.02);
    EXPECT_NEAR(secondLeg, 11.1, 0.02);
    ASSERT_EQ(sink.readings.size(), 3u);
    EXPECT_EQ(sink.readings[0], (Reading{"2024-01-01 10:00:01", 0, KindFloat}));
    EXPECT_EQ(sink.readings[1].time, "2024-01-01 10:00:02");
    EXPECT_NEAR(sink.readings[1].value, firstLeg, 1e-4);
    EXPECT_EQ(sink.readings[2].time, "2024-01-01 10:00:05");
    EXPECT_NEAR(sink.readings[2].value, firstLeg + secondLeg, 1e-4);
}

TEST(SourceReadings, TagsAndSystemEvents)
{
    RecordingSink sink;
    CommonData::BitTag bit;
    bit.Time = At("2024-01-01 10:00:00");
    bit.Value = true;
    feedBitTags({bit}, sink);
    CommonData::FloatTag real;
    real.Time = At("2024-01-01 10:00:01");
    real.Value = -1.25f;
    feedFloatTags({real}, sink);
    CommonData::SysData on;
    on.Time = At("2024-01-01 10:00:02");
    CommonData::SysData other = on;
    other.Type = 3;
    // The copy with its default Type reads as true and the one with Type 3 as false, both at the
    // same time.
    feedOnOff({on, other}, sink);
    EXPECT_EQ(sink.readings, (std::vector<Reading>{{"2024-01-01 10:00:00", 1, KindBool},
                                                   {"2024-01-01 10:00:01", -1.25, KindFloat},
                                                   {"2024-01-01 10:00:02", 1, KindBool},
                                                   {"2024-01-01 10:00:02", 0, KindBool}}));
}

}  // namespace
