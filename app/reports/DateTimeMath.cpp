#include "app/reports/DateTimeMath.h"

#include <algorithm>
#include <cstdio>

namespace VariableLibrary {

namespace {

const int kMaxYear = 65535;
const int64_t kSecondsPerDay = 86400;

bool isLeap(int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Civil-calendar day numbers counted in eras of 400 years from 0000-03-01,
// shifted so that 0000-01-01 is day 0 (year 0 is a leap year).
int64_t daysFromCivil(int64_t y, int m, int d)
{
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe + 60;
}

void civilFromDays(int64_t z, int64_t& y, int& m, int& d)
{
    z -= 60;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y += m <= 2;
}

const int64_t kMaxSeconds = (daysFromCivil(kMaxYear, 12, 31) + 1) * kSecondsPerDay - 1;

DateTime withDate(const DateTime& t, int64_t year, int month, int day)
{
    DateTime out = t;
    if (year < 0)
        return fromSeconds(0, t.msecond);
    if (year > kMaxYear)
        return fromSeconds(kMaxSeconds, t.msecond);
    out.year = uint16_t(year);
    out.month = uint8_t(month);
    out.day = uint8_t(std::min(day, daysInMonth(int(year), month)));
    out.hour = std::min<uint8_t>(t.hour, 23);
    out.minute = std::min<uint8_t>(t.minute, 59);
    out.second = std::min<uint8_t>(t.second, 59);
    return out;
}

}  // namespace

bool isEarlier(const DateTime& a, const DateTime& b)
{
    return a < b;
}

bool differs(const DateTime& a, const DateTime& b)
{
    return a != b;
}

bool isEqual(const DateTime& a, const DateTime& b)
{
    return !differs(a, b);
}

bool isLater(const DateTime& a, const DateTime& b)
{
    return !isEarlier(a, b) && !isEqual(a, b);
}

int64_t secondsBetween(const DateTime& a, const DateTime& b)
{
    if (isEqual(a, b))
        return 0;
    int64_t difference = toSeconds(a) - toSeconds(b);
    return difference < 0 ? -difference : difference;
}

void formatDateTime(const DateTime& t, std::string& out)
{
    char buffer[64];
    snprintf(buffer, sizeof buffer, "%02d.%02d.%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour, t.minute,
             t.second);
    out = buffer;
}

int daysInMonth(int year, int month)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    month = std::clamp(month, 1, 12);
    return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

int64_t toSeconds(const DateTime& t)
{
    int month = std::clamp<int>(t.month, 1, 12);
    int day = std::clamp<int>(t.day, 1, daysInMonth(t.year, month));
    int64_t days = daysFromCivil(t.year, month, day);
    return days * kSecondsPerDay + std::min<int>(t.hour, 23) * 3600 + std::min<int>(t.minute, 59) * 60 +
           std::min<int>(t.second, 59);
}

DateTime fromSeconds(int64_t seconds, uint8_t msecond)
{
    seconds = std::clamp<int64_t>(seconds, 0, kMaxSeconds);
    int64_t days = seconds / kSecondsPerDay;
    int64_t rest = seconds % kSecondsPerDay;
    int64_t year = 0;
    int month = 1;
    int day = 1;
    civilFromDays(days, year, month, day);
    return CommonData::MakeDateTime(int(year), month, day, int(rest / 3600), int(rest / 60 % 60), int(rest % 60),
                                    msecond);
}

DateTime addSeconds(const DateTime& t, int64_t seconds)
{
    return fromSeconds(toSeconds(t) + seconds, t.msecond);
}

DateTime addDays(const DateTime& t, int64_t days)
{
    return addSeconds(t, days * kSecondsPerDay);
}

DateTime addMonths(const DateTime& t, int64_t months)
{
    int64_t index = int64_t(t.year) * 12 + (std::clamp<int>(t.month, 1, 12) - 1) + months;
    if (index < 0)
        return fromSeconds(0, t.msecond);
    return withDate(t, index / 12, int(index % 12) + 1, std::max<int>(t.day, 1));
}

DateTime addYears(const DateTime& t, int64_t years)
{
    return withDate(t, int64_t(t.year) + years, std::clamp<int>(t.month, 1, 12), std::max<int>(t.day, 1));
}

}  // namespace VariableLibrary
