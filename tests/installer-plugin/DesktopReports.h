#pragma once
// Report files as the desktop program writes them (through the report core),
// for the plug-in's tests: t1 a graph report, m1 and m2 map reports.

#include <string>

#include "app/reports/Report.h"

namespace PlinstoTests {

// m1: a map report with what only the desktop form holds (shift work, data
// continuity, a multiplier, a tag value type, a byte constant) and a
// Windows-1251 name.
Report DesktopMapReport();

// Writes t1.rep, m1.rep and m2.rep into `folder`; false when one cannot be
// written.
bool WriteDesktopReports(const std::string& folder);

}  // namespace PlinstoTests
