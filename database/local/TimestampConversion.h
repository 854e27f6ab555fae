#pragma once
// Record times to Firebird timestamps and back. Times are kept to the second:
// milliseconds are neither stored nor read.

#include <ibase.h>

#include "common/CommonData.h"

namespace Vaultra {

// A year, month or day of 0 becomes 1 in `time` itself. A date Firebird cannot
// hold becomes 0001-01-01, a time of day it cannot hold 00:00:00.
void ToTimestamp(CommonData::DateTime& time, ISC_TIMESTAMP& timestamp);

// Millisecond 0.
void FromTimestamp(const ISC_TIMESTAMP& timestamp, CommonData::DateTime& time);

}  // namespace Vaultra
