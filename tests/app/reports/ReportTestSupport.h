/*
 * Helpers shared by the report engine tests: At and Text convert between readable time strings and
 * DateTime, W gives Windows-1251 bytes, and RecordingSink collects what a read step delivers as
 * comparable Reading values.
 */
#pragma once
// Small helpers of the report engine tests.

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "app/reports/ReadingSink.h"
#include "app/reports/SeriesComputation.h"
#include "common/CommonData.h"
#include "common/Cp1251.h"

namespace ReportTests {

// "yyyy-mm-dd hh:mm:ss", optionally ".ms".
inline CommonData::DateTime At(const char* text)
{
    // Zeroed first because sscanf leaves unmatched fields alone, so a text without milliseconds
    // gets 0 there.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msecond = 0;
    sscanf(text, "%d-%d-%d %d:%d:%d.%d", &year, &month, &day, &hour, &minute, &second, &msecond);
    return CommonData::MakeDateTime(year, month, day, hour, minute, second, msecond);
}

inline std::string Text(const CommonData::DateTime& t)
{
    char buffer[48];
    // Milliseconds are dropped, so readings within one second print alike; the wide buffer fits
    // years of more than four digits.
    snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
             t.second);
    return buffer;
}

// Windows-1251 bytes of a UTF-8 source text.
inline std::string W(const char* utf8)
{
    return Common::Utf8ToCp1251(utf8);
}

struct Reading {
    std::string time;
    double value;
    int kind;

    bool operator==(const Reading& other) const
    {
        return time == other.time && value == other.value && kind == other.kind;
    }
};

// gtest calls this to print a Reading in failure messages.
inline void PrintTo(const Reading& r, std::ostream* os)
{
    *os << "{" << r.time << ", " << r.value << ", kind " << r.kind << "}";
}

// Keeps every reading a read step delivers, as a real.
class RecordingSink : public VariableLibrary::ReadingSink {
public:
    void addSample(const CommonData::DateTime& time, const ValueCell& value, int kind) override
    {
        readings.push_back({Text(time), VariableLibrary::realOf(value, kind), kind});
    }
    std::vector<Reading> readings;
};

}  // namespace ReportTests
