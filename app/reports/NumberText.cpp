/*
 * Formats and parses numbers for the report files. Reals are written under a cached C locale that
 * CLocaleScope switches the calling thread to for the length of the call, and read through
 * strtod_l with that same locale, so the separator is a point whatever the process locale is.
 * Integers take no locale. Values that do not fit the target type saturate at its bounds instead
 * of wrapping.
 */
#include "app/reports/NumberText.h"

#include <locale.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace ReportText {

namespace {

locale_t CLocale()
{
    // Created on the first call and then shared by every later call for the life of the process.
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

// Switches this thread to the C locale for the lifetime of the object.
class CLocaleScope {
public:
    // uselocale returns the thread's previous locale; the destructor puts it back, so an early
    // return or an exception restores it too.
    CLocaleScope() : previous_(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(previous_); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous_;
};

}  // namespace

std::string FormatInt(long long value)
{
    char buffer[32];
    snprintf(buffer, sizeof buffer, "%lld", value);
    return buffer;
}

std::string FormatDuration(int64_t seconds)
{
    // The magnitude in unsigned arithmetic: the most negative value has no
    // positive twin.
    const uint64_t magnitude = seconds < 0 ? 0 - uint64_t(seconds) : uint64_t(seconds);
    char buffer[48];
    // Example: -3725 gives magnitude 3725, hours 3725 / 3600 = 1, minutes 62 % 60 = 2, seconds 5,
    // so "-1:02:05"; the hours are not reduced modulo 24.
    snprintf(buffer, sizeof buffer, "%s%llu:%02llu:%02llu", seconds < 0 ? "-" : "",
             static_cast<unsigned long long>(magnitude / 3600), static_cast<unsigned long long>(magnitude / 60 % 60),
             static_cast<unsigned long long>(magnitude % 60));
    return buffer;
}

std::string FormatReal(double value, int decimals)
{
    CLocaleScope scope;
    // Sized to the text, so a large value is never cut short.
    int length = snprintf(nullptr, 0, "%.*f", decimals, value);
    // snprintf with a null buffer returns the length needed, without the terminator, or a negative
    // value on an encoding error, which gives an empty text.
    if (length < 0)
        return "";
    std::vector<char> buffer(size_t(length) + 1);
    snprintf(buffer.data(), buffer.size(), "%.*f", decimals, value);
    return buffer.data();
}

int32_t ParseInt(const std::string& text, bool& ok)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    // strtoll skips leading white space and takes a sign; when it reads no digit it leaves end at
    // begin, which is the test for ok.
    long long value = strtoll(begin, &end, 10);
    ok = end != begin;
    if (!ok)
        return 0;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return int32_t(value);
}

double ParseReal(const std::string& text, bool& ok)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // The C locale handle makes the point the separator whatever locale the thread uses.
    double value = strtod_l(begin, &end, CLocale());
    ok = end != begin;
    return ok ? value : 0.0;
}

int64_t TruncateToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    // This literal rounds to 2^63 as a double; converting a value at or beyond it to int64_t is
    // undefined, so both bounds are tested before the cast. -2^63 is exactly INT64_MIN.
    if (value >= 9223372036854775807.0)
        return INT64_MAX;
    if (value <= -9223372036854775808.0)
        return INT64_MIN;
    return int64_t(value);
}

int32_t TruncateToInt(double value)
{
    // Saturating to 64 bits first keeps every double off an undefined conversion; e.g. 3e9 gives
    // 3000000000 and then INT32_MAX.
    int64_t wide = TruncateToInt64(value);
    if (wide > INT32_MAX)
        return INT32_MAX;
    if (wide < INT32_MIN)
        return INT32_MIN;
    return int32_t(wide);
}

}  // namespace ReportText
