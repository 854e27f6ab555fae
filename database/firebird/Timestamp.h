#pragma once
// Firebird's calendar: dates are days since 17 November 1858 and times of day
// are counted in ten-thousandths of a second. Only dates from 0001-01-01 to
// 9999-12-31 and real times of day are accepted, as the engine accepts them.

#include <ibase.h>

namespace Vaultra {
namespace Fb {

// Each Encode returns false, leaving its result alone, for a value Firebird
// would reject (a month of 13, 31 February, an hour of 24).
bool EncodeDate(int year, int month, int day, ISC_DATE& date);
bool EncodeTime(int hour, int minute, int second, ISC_TIME& time);

void DecodeDate(ISC_DATE date, int& year, int& month, int& day);
// Sub-second units are dropped.
void DecodeTime(ISC_TIME time, int& hour, int& minute, int& second);

}  // namespace Fb
}  // namespace Vaultra
