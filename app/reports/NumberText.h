#pragma once
// Numbers as the system's files and texts hold them: always in the C locale,
// whatever locale the process runs in, so a report written in one country
// reads back in any other.

#include <cstdint>
#include <string>

namespace ReportText {

std::string FormatInt(long long value);                   // "%d"
std::string FormatReal(double value, int decimals = 6);   // "%.Nf" with a point
// Seconds as "h:mm:ss", hours not wrapped; a negative duration keeps its sign
// in front only.
std::string FormatDuration(int64_t seconds);

// Like sscanf "%d": leading white space and a sign are accepted, the digits
// end at the first other character. `ok` is false when no digit was read.
// Values beyond 32 bits saturate.
int32_t ParseInt(const std::string& text, bool& ok);
// Like sscanf "%f" with a point as the separator.
double ParseReal(const std::string& text, bool& ok);

// Conversions that C++ leaves undefined out of range: the real truncated
// toward zero, saturated to 32 bits, 0 for NaN.
int32_t TruncateToInt(double value);
int64_t TruncateToInt64(double value);

}  // namespace ReportText
