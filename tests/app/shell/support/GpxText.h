#pragma once
// GPS records for the track export tests and the values a written GPX file
// holds.

#include <regex>
#include <string>
#include <vector>

#include "tests/app/reports/ReportTestSupport.h"

namespace GpxTests {

inline CommonData::GPSData Fix(const char* time, float latitude, float longitude)
{
    CommonData::GPSData record;
    record.Time = ReportTests::At(time);
    record.Latitude = latitude;
    record.Longitude = longitude;
    record.Speed = 42;
    return record;
}

// The first group of every match of `pattern` in `text`, in order.
inline std::vector<std::string> Matches(const std::string& text, const char* pattern)
{
    std::vector<std::string> found;
    std::regex expression(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), expression); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1]);
    return found;
}

}  // namespace GpxTests
