/*
 * Drives SeriesComputation with hand-made readings and compares the series it fills against points
 * worked out by hand. Each AccumulationCase becomes SeriesSettings through Settings. Cell turns
 * its readings into ValueCells of the case's kind, and they are fed in time order. finish() then
 * closes the computation, and the series is read back as reals of the kind ResultKind picks. The
 * parameterised suite runs every entry of Cases(). The bounds tests check that gap filling and
 * far-apart or damaged times stay within kMaxFilledPoints and still end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/reports/DateTimeMath.h"
#include "app/reports/SeriesComputation.h"
#include "tests/app/reports/ReportTestSupport.h"

namespace {

using namespace VariableLibrary;
using ReportTests::At;
using ReportTests::Text;

// One reading for the computation; Cell turns its value into a cell of the case's kind.
struct In {
    const char* time;
    double value;
};

// One expected or computed point, with its time printed to the second by Text.
struct Out {
    std::string time;
    double value;
};

// Cases give the leading fields by position; the optional settings after expected keep their
// defaults unless set on a named copy.
struct AccumulationCase {
    const char* name;
    int kind;  // kind of the readings
    // 0 passes readings as they are and 1 works on differences between successive readings; 2, as
    // one case shows, gives no points.
    int calcType;
    int valType;
    int scale;  // -1 none, else the unit
    // Interval length in units of scale; 0 acts as no scale.
    int count;
    std::vector<In> readings;
    std::vector<Out> expected;
    // Optional settings.
    bool fill = false;
    // A nonzero multiplier makes the result kind float, except for counters, as ResultKind shows.
    float multiplier = 0.0f;
    bool shift = false;
    int shiftHour = 0;
    int shiftHours = 0;
    const char* rangeBegin = nullptr;
    const char* rangeEnd = nullptr;
};

// Byte values go through int8_t, so numbers outside its range wrap, and every kind not listed is
// stored as an int.
ValueCell Cell(double value, int kind)
{
    switch (kind) {
    case KindBool:
        return ValueCell::fromBool(value != 0);
    case KindByte:
        return ValueCell::fromByte(int8_t(value));
    case KindFloat:
        return ValueCell::fromFloat(float(value));
    default:
        return ValueCell::fromInt(int32_t(value));
    }
}

// The kind a variable shows after the computation (as the variables decide).
int ResultKind(const AccumulationCase& c)
{
    // The checks run in this order, so a counter stays int even with a multiplier, as the
    // counter-with-multiplier case needs.
    if (c.valType == ValCounter)
        return KindInt;
    if (c.multiplier != 0.0f)
        return KindFloat;
    if (c.valType == ValAverage)
        return KindFloat;
    return c.kind;
}

SeriesSettings Settings(const AccumulationCase& c)
{
    SeriesSettings s;
    s.calcType = c.calcType;
    s.valType = c.valType;
    s.multiplier = c.multiplier;
    // kNone (-1) clears useScale; the count goes to scaleIntervalValue, where 0 also acts as no
    // scale according to its case.
    s.useScale = c.scale >= 0;
    s.scaleIntervalType = c.scale;
    s.scaleIntervalValue = c.count;
    s.dataContinuity = c.fill;
    s.shiftWork = c.shift;
    // Only the hour of the shift start is set; its other fields keep their defaults.
    s.shiftBegin.hour = uint8_t(c.shiftHour);
    s.shiftHourCount = c.shiftHours;
    // rangeEnd is read only when rangeBegin is given, so a case that sets one must set both.
    if (c.rangeBegin) {
        s.useRange = true;
        s.rangeBegin = At(c.rangeBegin);
        s.rangeEnd = At(c.rangeEnd);
    }
    return s;
}

std::vector<Out> Compute(const AccumulationCase& c)
{
    Series series;
    // The series is read back with the same kind the computation was built with, so realOf
    // interprets each stored cell as it was written.
    int kind = ResultKind(c);
    SeriesComputation computation(Settings(c), kind, series);
    for (const In& reading : c.readings)
        computation.addSample(At(reading.time), Cell(reading.value, c.kind), c.kind);
    // finish() stores the interval still open, such as the 11:00 point of the hour cases; without
    // it the last interval would be missing.
    computation.finish();
    std::vector<Out> points;
    for (size_t i = 0; i < series.size(); ++i)
        points.push_back({Text(series[i].time), realOf(series[i].value, kind)});
    return points;
}

// Marks a case without a scale; Settings maps it to useScale false.
const int kNone = -1;

// Worked out by hand from the accumulation rules: intervals include their end,
// a closed interval is stored at its start, the interval still open when the
// readings end is stored too.
std::vector<AccumulationCase> Cases()
{
    // Example from the summed-differences case: 100 at 10:05 only primes. 110 and 130 add 10 and
    // 20, giving 30 at 10:00. 150 and 155 add 20 and 5, giving 25 at 11:00. 160 at 13:30 adds 5 at
    // 13:00, and no 12:00 point appears without filling. In the leap-day case, 18 at 03-01 00:00
    // ends February, so February holds 5+3=8, and the 04-01 reading closes March with 2+1=3. In
    // the byte case, 100+100=200 does not fit a signed byte and becomes -56.
    std::vector<AccumulationCase> cases = {
        {"difference total skips a zero reading",
         KindInt,
         1,
         ValTotal,
         kNone,
         1,
         {{"2024-01-01 10:00:00", 100}, {"2024-01-01 10:01:00", 0}, {"2024-01-01 10:02:00", 110}},
         {{"2024-01-01 10:02:00", 110}}},
        {"difference table, an unchanged reading adds nothing",
         KindInt,
         1,
         ValTable,
         kNone,
         1,
         {{"2024-01-01 10:00:00", 5}, {"2024-01-01 10:01:00", 5}, {"2024-01-01 10:02:00", 7}},
         {{"2024-01-01 10:02:00", 2}}},
        {"readings as they are, one point each",
         KindFloat,
         0,
         ValTable,
         kNone,
         1,
         {{"2024-01-01 10:00:00", 1.5}, {"2024-01-01 10:01:00", -2.25}},
         {{"2024-01-01 10:00:00", 1.5}, {"2024-01-01 10:01:00", -2.25}}},
        {"hour: last reading of each interval",
         KindInt,
         0,
         ValTable,
         ScaleHours,
         1,
         {{"2024-01-01 10:10:00", 1},
          {"2024-01-01 10:50:00", 2},
          {"2024-01-01 11:20:00", 3},
          {"2024-01-01 11:40:00", 4}},
         {{"2024-01-01 10:00:00", 2}, {"2024-01-01 11:00:00", 4}}},
        {"hour: the reading that opens the last interval is stored",
         KindInt,
         0,
         ValTable,
         ScaleHours,
         1,
         {{"2024-01-01 10:10:00", 1}, {"2024-01-01 10:50:00", 2}, {"2024-01-01 11:20:00", 3}},
         {{"2024-01-01 10:00:00", 2}, {"2024-01-01 11:00:00", 3}}},
        {"hour: a reading at the end belongs to the interval",
         KindInt,
         0,
         ValTable,
         ScaleHours,
         1,
         {{"2024-01-01 10:10:00", 1}, {"2024-01-01 11:00:00", 5}, {"2024-01-01 11:30:00", 7}},
         {{"2024-01-01 10:00:00", 5}, {"2024-01-01 11:00:00", 7}}},
        {"hour: differences summed per interval",
         KindInt,
         1,
         ValTable,
         ScaleHours,
         1,
         {{"2024-01-01 10:05:00", 100},
          {"2024-01-01 10:20:00", 110},
          {"2024-01-01 10:40:00", 130},
          {"2024-01-01 11:10:00", 150},
          {"2024-01-01 11:50:00", 155},
          {"2024-01-01 13:30:00", 160}},
         {{"2024-01-01 10:00:00", 30}, {"2024-01-01 11:00:00", 25}, {"2024-01-01 13:00:00", 5}}},
        {"a zero reading after a close is not counted twice",
         KindInt,
         1,
         ValTable,
         ScaleHours,
         1,
         {{"2024-01-01 10:05:00", 100},
          {"2024-01-01 10:30:00", 110},
          {"2024-01-01 11:10:00", 120},
          {"2024-01-01 11:20:00", 0}},
         {{"2024-01-01 10:00:00", 10}, {"2024-01-01 11:00:00", 10}}},
        {"quarter hours start at the full hour",
         KindByte,
         0,
         ValTable,
         ScaleMinutes,
         15,
         {{"2024-01-01 10:07:00", 1}, {"2024-01-01 10:20:00", 2}, {"2024-01-01 10:50:00", 3}},
         {{"2024-01-01 10:00:00", 1}, {"2024-01-01 10:15:00", 2}, {"2024-01-01 10:45:00", 3}}},
        {"months across a leap day, readings exactly at the month's end",
         KindFloat,
         1,
         ValTable,
         ScaleMonths,
         1,
         {{"2024-01-15 00:00:00", 10},
          {"2024-02-29 12:00:00", 15},
          {"2024-03-01 00:00:00", 18},
          {"2024-03-31 00:00:00", 20},
          {"2024-04-01 00:00:00", 21}},
         {{"2024-02-01 00:00:00", 8}, {"2024-03-01 00:00:00", 3}}},
        {"years: the first second of a year closes the year before",
         KindInt,
         0,
         ValTable,
         ScaleYears,
         1,
         {{"2023-12-31 23:59:59", 1}, {"2024-01-01 00:00:00", 2}, {"2024-06-01 00:00:00", 3}},
         {{"2023-01-01 00:00:00", 2}, {"2024-01-01 00:00:00", 3}}},
        {"days across a month end",
         KindInt,
         0,
         ValTable,
         ScaleDays,
         1,
         {{"2023-02-28 22:00:00", 1}, {"2023-03-01 00:00:01", 2}, {"2023-03-03 10:00:00", 3}},
         {{"2023-02-28 00:00:00", 1}, {"2023-03-01 00:00:00", 2}, {"2023-03-03 00:00:00", 3}}},
        {"bytes wrap when summed",
         KindByte,
         0,
         ValTotal,
         kNone,
         1,
         {{"2024-01-01 10:00:00", 100}, {"2024-01-01 10:01:00", 100}},
         {{"2024-01-01 10:01:00", -56}}},
        {"minimum sees the reading that opens an interval",
         KindInt,
         0,
         ValMinimum,
         ScaleHours,
         1,
         {{"2024-01-01 10:10:00", 5},
          {"2024-01-01 10:20:00", 3},
          {"2024-01-01 11:10:00", 1},
          {"2024-01-01 11:20:00", 4}},
         {{"2024-01-01 11:00:00", 1}}},
        {"minimum is kept through an unchanged last reading",
         KindInt,
         1,
         ValMinimum,
         ScaleHours,
         1,
         {{"2024-01-01 10:05:00", 100},
          {"2024-01-01 10:20:00", 110},
          {"2024-01-01 11:10:00", 150},
          {"2024-01-01 11:20:00", 160},
          {"2024-01-01 11:30:00", 160}},
         {{"2024-01-01 11:00:00", 10}}},
        {"maximum sees the reading that opens an interval",
         KindInt,
         0,
         ValMaximum,
         ScaleHours,
         1,
         {{"2024-01-01 10:10:00", 5},
          {"2024-01-01 10:20:00", 7},
          {"2024-01-01 11:10:00", 9},
          {"2024-01-01 11:20:00", 6}},
         {{"2024-01-01 11:00:00", 9}}},
        {"maximum is kept through an unchanged last reading",
         KindInt,
         1,
         ValMaximum,
         ScaleHours,
         1,
         {{"2024-01-01 10:05:00", 100},
          {"2024-01-01 10:20:00", 150},
          {"2024-01-01 11:10:00", 160},
          {"2024-01-01 11:20:00", 170},
          {"2024-01-01 11:30:00", 170}},
         {{"2024-01-01 11:00:00", 50}}},
        {"maximum without a scale",
         KindFloat,
         0,
         ValMaximum,
         kNone,
         1,
         {{"2024-01-01 10:00:00", 1.5}, {"2024-01-01 10:01:00", 7.25}, {"2024-01-01 10:02:00", 3}},
         {{"2024-01-01 10:02:00", 7.25}}},
        {"average of the readings",
         KindInt,
         0,
         ValAverage,
         kNone,
         1,
         {{"2024-01-01 10:00:00", 1}, {"2024-01-01 10:01:00", 2}, {"2024-01-01 10:02:00", 4}},
         {{"2024-01-01 10:02:00", 7.0 / 3.0}}},
        {"average of the interval values",
         KindInt,
         1,
         ValAverage,
         ScaleHours,
         1,
         {{"2024-01-01 10:05:00", 100},
          {"2024-01-01 10:20:00", 110},
          {"2024-01-01 10:40:00", 130},
          {"2024-01-01 11:10:00", 150},
          {"2024-01-01 11:50:00", 155},
          {"2024-01-01 13:30:00", 160}},
         {{"2024-01-01 13:00:00", 20}}},
        {"bool readings bypass the scale",
         KindBool,
         0,
         ValTable,
         ScaleHours,
         1,
         {{"2024-01-01 10:10:00", 1}, {"2024-01-01 10:20:00", 0}, {"2024-01-01 10:20:00.500", 1}},
         {{"2024-01-01 10:10:00", 1}, {"2024-01-01 10:20:00", 1}}},
        {"bool counter counts readings",
         KindBool,
         0,
         ValCounter,
         kNone,
         1,
         {{"2024-01-01 10:10:00", 1}, {"2024-01-01 10:20:00", 0}, {"2024-01-01 10:30:00", 0}},
         {{"2024-01-01 10:30:00", 3}}},
        {"a scale count of 0 means no scale",
         KindInt,
         0,
         ValTable,
         ScaleHours,
         0,
         {{"2024-01-01 10:10:00", 1}, {"2024-01-01 10:20:00", 2}},
         {{"2024-01-01 10:10:00", 1}, {"2024-01-01 10:20:00", 2}}},
        {"an unknown unit means no scale",
         KindInt,
         0,
         ValTable,
         7,
         1,
         {{"2024-01-01 10:10:00", 1}, {"2024-01-01 10:20:00", 2}},
         {{"2024-01-01 10:10:00", 1}, {"2024-01-01 10:20:00", 2}}},
        {"a single difference reading only primes", KindInt, 1, ValTotal, kNone, 1, {{"2024-01-01 10:10:00", 1}}, {}},
        {"an unknown calculation type drops the readings",
         KindInt,
         2,
         ValTable,
         ScaleHours,
         1,
         {{"2024-01-01 10:10:00", 1}, {"2024-01-01 12:10:00", 1}},
         {}},
        {"an unknown value type stores nothing",
         KindInt,
         0,
         9,
         ScaleHours,
         1,
         {{"2024-01-01 10:10:00", 1}, {"2024-01-01 12:10:00", 1}},
         {}},
    };

    // The result 3 matches the hours 10, 11 and 13 that hold readings; it is not scaled by 2.5
    // because counters stay int.
    AccumulationCase counter = {"counter with a multiplier counts stores in integers", KindInt, 0, ValCounter,
                                ScaleHours, 1,
                                {{"2024-01-01 10:10:00", 1}, {"2024-01-01 10:20:00", 1}, {"2024-01-01 11:10:00", 1},
                                 {"2024-01-01 13:10:00", 1}},
                                {{"2024-01-01 13:00:00", 3}}};
    counter.multiplier = 2.5f;
    cases.push_back(counter);

    // The two readings fall within one second and give one point: (3 + 5) × 0.5 = 4, shown at
    // 10:00:00 since Text drops the milliseconds.
    AccumulationCase sameSecond = {"same-second readings add as reals under a multiplier", KindInt, 0, ValTable,
                                   kNone, 1,
                                   {{"2024-01-01 10:00:00.000", 3}, {"2024-01-01 10:00:00.700", 5}},
                                   {{"2024-01-01 10:00:00", 4}}};
    sameSecond.multiplier = 0.5f;
    cases.push_back(sameSecond);

    // With twelve-hour shifts from 08:00, 09:00 falls in the 01-01 08:00 shift. 21:30 and 22:00
    // both fall in the 01-02 20:00 shift, where the later value 3 is kept. The two shifts between
    // them get zeros.
    AccumulationCase shifts = {"twelve-hour shifts from 08:00 with empty shifts as zeros", KindInt, 0, ValTable,
                               kNone, 1,
                               {{"2024-01-01 09:00:00", 1}, {"2024-01-02 21:30:00", 2}, {"2024-01-02 22:00:00", 3}},
                               {{"2024-01-01 08:00:00", 1}, {"2024-01-01 20:00:00", 0}, {"2024-01-02 08:00:00", 0},
                                {"2024-01-02 20:00:00", 3}}};
    shifts.shift = true;
    shifts.shiftHour = 8;
    shifts.shiftHours = 12;
    cases.push_back(shifts);

    // 03:00 is before 08:00, so it belongs to the shift that began at 20:00 the day before.
    AccumulationCase night = {"a reading before the shift begin belongs to last night's shift", KindInt, 0,
                              ValTable, kNone, 1, {{"2024-01-02 03:00:00", 4}}, {{"2024-01-01 20:00:00", 4}}};
    night.shift = true;
    night.shiftHour = 8;
    night.shiftHours = 12;
    cases.push_back(night);

    // shiftHour and shiftHours are both left 0, so shifts start at 00:00 and 08:00 with eight
    // hours each, and the 01:00 and 09:00 readings land in those.
    AccumulationCase shiftDefault = {"a shift length of 0 means 8 hours", KindInt, 0, ValTable, kNone, 1,
                                     {{"2024-01-01 01:00:00", 1}, {"2024-01-01 09:00:00", 2}},
                                     {{"2024-01-01 00:00:00", 1}, {"2024-01-01 08:00:00", 2}}};
    shiftDefault.shift = true;
    cases.push_back(shiftDefault);

    // Four twelve-hour shifts run from 01-01 08:00 to the 01-02 20:00 point, two of them empty,
    // and the counter gives 4.
    AccumulationCase shiftCounter = {"counter counts empty shifts", KindInt, 0, ValCounter, kNone, 1,
                                     {{"2024-01-01 09:00:00", 1}, {"2024-01-02 22:00:00", 3}},
                                     {{"2024-01-02 20:00:00", 4}}};
    shiftCounter.shift = true;
    shiftCounter.shiftHour = 8;
    shiftCounter.shiftHours = 12;
    cases.push_back(shiftCounter);

    // Days 02 and 03 have no readings and get zeros; the range reaches into 01-05, yet no point is
    // added for that last day.
    AccumulationCase gaps = {"day scale filled over the range, not on the range's last day", KindInt, 0, ValTable,
                             ScaleDays, 1,
                             {{"2024-01-01 10:00:00", 1}, {"2024-01-01 11:00:00", 2}, {"2024-01-04 10:00:00", 3},
                              {"2024-01-04 11:00:00", 4}},
                             {{"2024-01-01 00:00:00", 2}, {"2024-01-02 00:00:00", 0}, {"2024-01-03 00:00:00", 0},
                              {"2024-01-04 00:00:00", 4}}};
    gaps.fill = true;
    gaps.rangeBegin = "2024-01-01 00:00:00";
    gaps.rangeEnd = "2024-01-05 12:00:00";
    cases.push_back(gaps);

    // These are the same readings as the summed-differences case; with no range set, filling adds
    // the missing 12:00 hour as 0 between the first and last points.
    AccumulationCase hourGaps = {"hour scale filled between the first and the last point", KindInt, 1, ValTable,
                                 ScaleHours, 1,
                                 {{"2024-01-01 10:05:00", 100}, {"2024-01-01 10:20:00", 110},
                                  {"2024-01-01 10:40:00", 130}, {"2024-01-01 11:10:00", 150},
                                  {"2024-01-01 11:50:00", 155}, {"2024-01-01 13:30:00", 160}},
                                 {{"2024-01-01 10:00:00", 30}, {"2024-01-01 11:00:00", 25},
                                  {"2024-01-01 12:00:00", 0}, {"2024-01-01 13:00:00", 5}}};
    hourGaps.fill = true;
    cases.push_back(hourGaps);

    // With no readings at all, the range from 01-20 to 03-05 yields January and February as zeros
    // and leaves out March, its last month.
    AccumulationCase rangeOnly = {"a range without readings is all zeros", KindInt, 0, ValTable, ScaleMonths, 1, {},
                                  {{"2024-01-01 00:00:00", 0}, {"2024-02-01 00:00:00", 0}}};
    rangeOnly.fill = true;
    rangeOnly.rangeBegin = "2024-01-20 10:00:00";
    rangeOnly.rangeEnd = "2024-03-05 00:00:00";
    cases.push_back(rangeOnly);
    return cases;
}

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const AccumulationCase& c, std::ostream* os)
{
    *os << c.name;
}

class Accumulation : public testing::TestWithParam<AccumulationCase> {};

TEST_P(Accumulation, GivesThePointsWorkedOutByHand)
{
    const AccumulationCase& c = GetParam();
    std::vector<Out> points = Compute(c);
    // Sizes are checked first so the loop below cannot index past expected.
    ASSERT_EQ(points.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].time, c.expected[i].time) << c.name << ", point " << i;
        // A tolerance is needed because values may pass through float, as with the 7/3 average and
        // the float multipliers.
        EXPECT_NEAR(points[i].value, c.expected[i].value, 1e-5) << c.name << ", point " << i;
    }
}

// gtest allows only letters, digits and underscores in test names, so every other character of the
// case name becomes '_'.
std::string CaseName(const testing::TestParamInfo<AccumulationCase>& info)
{
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, Accumulation, testing::ValuesIn(Cases()), CaseName);

TEST(AccumulationBounds, GapFillingStopsAtTheLimit)
{
    // A minute scale filled over a hundred years would give about 52 million points; the result
    // stops at exactly kMaxFilledPoints.
    AccumulationCase c = {"", KindInt, 0, ValTable, ScaleMinutes, 1, {}, {}};
    c.fill = true;
    c.rangeBegin = "2000-01-01 00:00:00";
    c.rangeEnd = "2100-01-01 00:00:00";
    EXPECT_EQ(int64_t(Compute(c).size()), kMaxFilledPoints);
}

TEST(AccumulationBounds, FarApartAndDamagedTimesFinish)
{
    // One-hour shifts between the years 2000 and 60000 far exceed kMaxFilledPoints; the test
    // expects a count of kMaxFilledPoints + 2, in one point at the shift of the last reading.
    AccumulationCase shifts = {"", KindInt, 0, ValCounter, kNone, 1,
                               {{"2000-01-01 10:00:00", 1}, {"60000-01-01 10:30:30", 2}}, {}};
    shifts.shift = true;
    shifts.shiftHours = 1;
    std::vector<Out> points = Compute(shifts);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].time, "60000-01-01 10:00:00");
    EXPECT_EQ(points[0].value, double(kMaxFilledPoints + 2));

    // Without filling, the two far-apart minute points are both stored, and the second lies at the
    // start of its minute in year 60000.
    AccumulationCase far = {"", KindInt, 0, ValTable, ScaleMinutes, 1,
                            {{"2000-01-01 10:00:00", 1}, {"60000-01-01 10:30:30", 2}},
                            {}};
    points = Compute(far);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].time, "60000-01-01 10:30:00");

    // A seconds value of 255 on the last day of year 65535 lies outside the usual ranges; the
    // computation must still end, with its first point at the start of 22:00.
    AccumulationCase end = {"", KindInt, 0, ValTable, ScaleHours, 1,
                            {{"65535-12-31 22:30:00", 1}, {"65535-12-31 23:59:255", 2},
                             {"65535-12-31 23:59:255", 3}},
                            {}};
    points = Compute(end);
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points[0].time, "65535-12-31 22:00:00");
}

}  // namespace
