/*
 * Derives interval boundaries for the time scale from the calendar arithmetic of DateTimeMath.
 * truncateForFill clears each field finer than the unit, truncateToUnit also snaps minute
 * intervals to the full hour, and addUnits steps by whole units; nextInterval and shiftStart build
 * interval ends and shift starts from these.
 */
#include "app/reports/Scale.h"

#include "app/reports/DateTimeMath.h"

namespace VariableLibrary {

bool isValidScale(int unit, int count)
{
    return unit >= ScaleMinutes && unit <= ScaleYears && count >= 1;
}

DateTime truncateToUnit(const DateTime& t, int unit)
{
    DateTime out = truncateForFill(t, unit);
    // Minute intervals begin at the full hour: 10:47:30 by minutes gives 10:00:00 here, while
    // truncateForFill keeps 10:47:30.
    if (unit == ScaleMinutes) {
        out.minute = 0;
        out.second = 0;
        out.msecond = 0;
    }
    return out;
}

DateTime truncateForFill(const DateTime& t, int unit)
{
    DateTime out = t;
    // Relies on the enum order minutes < hours < days < months < years, so a coarser unit clears
    // what each finer one clears; e.g. the 17th at 13:45 by months gives the 1st at 00:00:00.
    if (unit >= ScaleHours) {
        out.minute = 0;
        out.second = 0;
        out.msecond = 0;
    }
    if (unit >= ScaleDays)
        out.hour = 0;
    if (unit >= ScaleMonths)
        out.day = 1;
    if (unit >= ScaleYears)
        out.month = 1;
    return out;
}

DateTime addUnits(const DateTime& t, int unit, int64_t units)
{
    switch (unit) {
    case ScaleMinutes:
        // Minutes and hours go by fixed seconds and cross day and month boundaries without
        // calendar rules; an unknown unit leaves t unchanged.
        return addSeconds(t, units * 60);
    case ScaleHours:
        return addSeconds(t, units * 3600);
    case ScaleDays:
        return addDays(t, units);
    case ScaleMonths:
        return addMonths(t, units);
    case ScaleYears:
        return addYears(t, units);
    default:
        return t;
    }
}

void nextInterval(DateTime& start, DateTime& end, bool first, int unit, int count)
{
    if (first)
        start = truncateToUnit(start, unit);
    end = addUnits(start, unit, count);
}

DateTime shiftStart(const DateTime& t, const DateTime& shiftBegin, int hours)
{
    DateTime start = addDays(t, -1);
    start.hour = shiftBegin.hour;
    start.minute = shiftBegin.minute;
    start.second = shiftBegin.second;
    start.msecond = 0;
    // Enough steps to cover two days from the previous day's shift start; e.g. 8-hour shifts from
    // 06:00 and t at 03:00 move the start to 06:00, 14:00 and 22:00 of the previous day, and the
    // next one, 06:00, is later than t, so 22:00 of the previous day is returned.
    int steps = hours > 0 ? 2 * (24 / hours) : 0;
    for (int i = 1; i < steps; ++i) {
        DateTime next = addSeconds(start, int64_t(hours) * 3600);
        if (isEarlier(t, next))
            break;
        start = next;
    }
    return start;
}

}  // namespace VariableLibrary
