#include "database/firebird/Timestamp.h"

namespace Vaultra {
namespace Fb {

namespace {

// Day number of 17 November 1858 counted from 1 January 1970.
const int kFirebirdEpoch = -40587;
const int kTimeUnitsPerSecond = ISC_TIME_SECONDS_PRECISION;

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Days from 1970-01-01 in the proleptic Gregorian calendar (H. Hinnant's
// civil-date algorithms).
int DaysFromCivil(int year, int month, int day)
{
    year -= month <= 2;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = year - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(int days, int& year, int& month, int& day)
{
    days += 719468;
    const int era = (days >= 0 ? days : days - 146096) / 146097;
    const int dayOfEra = days - era * 146097;
    const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    year = yearOfEra + era * 400 + (month <= 2);
}

}  // namespace

bool EncodeDate(int year, int month, int day, ISC_DATE& date)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    date = DaysFromCivil(year, month, day) - kFirebirdEpoch;
    return true;
}

bool EncodeTime(int hour, int minute, int second, ISC_TIME& time)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    time = ISC_TIME((hour * 60 + minute) * 60 + second) * kTimeUnitsPerSecond;
    return true;
}

void DecodeDate(ISC_DATE date, int& year, int& month, int& day)
{
    CivilFromDays(date + kFirebirdEpoch, year, month, day);
}

void DecodeTime(ISC_TIME time, int& hour, int& minute, int& second)
{
    unsigned seconds = time / kTimeUnitsPerSecond;
    hour = int(seconds / 3600);
    minute = int(seconds / 60 % 60);
    second = int(seconds % 60);
}

}  // namespace Fb
}  // namespace Vaultra
