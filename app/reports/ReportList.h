#pragma once
// The report list file ("Report.dat"): the report files the desktop program
// offers, in order, one top-level "Report" element with a "File" child each.

#include <string>
#include <vector>

// False, and `paths` unchanged, when the file cannot be read or parsed (an
// empty file included). A "Report" without "File" gives an empty path.
bool readReportList(const std::string& path, std::vector<std::string>& paths);
// Writes the list, replacing the file; false when it cannot be written.
bool writeReportList(const std::string& path, const std::vector<std::string>& paths);
