#pragma once
// The packed 32-bit time word of the loggers' journal records, the clock and
// the web service's messages:
//   bits 0-5 second, 6-11 minute, 12-16 hour, 17-21 day, 22-25 month,
//   26-31 year minus 2000.

#include <cstdint>

#include "common/CommonData.h"

namespace CommonData {

// Each field is masked to its width; the year is stored modulo 64 and the
// millisecond is dropped.
uint32_t PackTimeWord(const DateTime& time);

// Millisecond 0, year 2000 plus the year field.
DateTime UnpackTimeWord(uint32_t word);

}  // namespace CommonData
