#pragma once
// Date-time functions of the report engine. All work to the second: the
// millisecond byte takes part in no comparison and no difference. Calendar
// arithmetic is proleptic Gregorian, without time zones, and saturates at
// 0000-01-01 00:00:00 and 65535-12-31 23:59:59 so that stepping never wraps.
// Fields out of their ranges (a month 13, a day 31 in February) are taken as
// the nearest valid value.

#include <cstdint>
#include <string>

#include "common/CommonData.h"

namespace VariableLibrary {

using CommonData::DateTime;

bool isEarlier(const DateTime& a, const DateTime& b);
bool differs(const DateTime& a, const DateTime& b);
bool isEqual(const DateTime& a, const DateTime& b);
bool isLater(const DateTime& a, const DateTime& b);

// Seconds from the earlier to the later of the two; never negative.
int64_t secondsBetween(const DateTime& a, const DateTime& b);

// "dd.mm.yyyy hh:mm:ss".
void formatDateTime(const DateTime& t, std::string& out);

// Seconds since 0000-01-01 00:00:00 and back (saturating).
int64_t toSeconds(const DateTime& t);
DateTime fromSeconds(int64_t seconds, uint8_t msecond = 0);

DateTime addSeconds(const DateTime& t, int64_t seconds);
DateTime addDays(const DateTime& t, int64_t days);
// The day is kept, or the month's last day when the month is shorter.
DateTime addMonths(const DateTime& t, int64_t months);
DateTime addYears(const DateTime& t, int64_t years);

int daysInMonth(int year, int month);

}  // namespace VariableLibrary
