#pragma once
// The time scale of a series: interval units, the start of the first interval,
// stepping from one interval to the next, and work shifts.

#include <cstdint>

#include "common/CommonData.h"

namespace VariableLibrary {

using CommonData::DateTime;

enum ScaleIntervalType : int32_t {
    ScaleMinutes = 0,
    ScaleHours = 1,
    ScaleDays = 2,
    ScaleMonths = 3,
    ScaleYears = 4,
};

// Only these define an interval that can be stepped past.
bool isValidScale(int unit, int count);

// The start of the first interval holding `t`: minutes and hours start at the
// full hour, days at midnight, months on the 1st, years on January 1.
DateTime truncateToUnit(const DateTime& t, int unit);
// The grid start of the zero filling: as truncateToUnit, except that minutes
// keep the time unchanged.
DateTime truncateForFill(const DateTime& t, int unit);
// `t` plus `units` units (minutes and hours as 60 and 3600 seconds, days,
// months and years by the calendar).
DateTime addUnits(const DateTime& t, int unit, int64_t units);

// The interval that begins at `start` (first truncated by truncateToUnit when
// `first` is set) and ends `count` units later.
void nextInterval(DateTime& start, DateTime& end, bool first, int unit, int count);

// The start of the work shift holding `t`, for shifts of `hours` hours that
// start at the time of day of `shiftBegin`.
DateTime shiftStart(const DateTime& t, const DateTime& shiftBegin, int hours);

}  // namespace VariableLibrary
