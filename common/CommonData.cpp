/*
 * Builds DateTime values by narrowing each int field to its member's width, and orders times
 * through a tuple of year down to second, so two times that differ only in msecond compare equal.
 */
#include "common/CommonData.h"

#include <tuple>

namespace CommonData {

namespace {

// Year comes first and second last, so tuple order is time order: 2020-01-31 sorts before
// 2020-02-01 because month 1 < 2 decides before the day is looked at.
auto Key(const DateTime& t)
{
    return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

}  // namespace

DateTime MakeDateTime(int year, int month, int day, int hour, int minute, int second, int msecond)
{
    DateTime t;
    t.year = uint16_t(year);
    t.month = uint8_t(month);
    t.day = uint8_t(day);
    t.hour = uint8_t(hour);
    t.minute = uint8_t(minute);
    t.second = uint8_t(second);
    t.msecond = uint8_t(msecond);
    return t;
}

bool operator<(const DateTime& a, const DateTime& b)
{
    return Key(a) < Key(b);
}

bool operator!=(const DateTime& a, const DateTime& b)
{
    return Key(a) != Key(b);
}

}  // namespace CommonData
