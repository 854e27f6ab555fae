#pragma once
// The desktop program's report list file: one top-level "Report" element per
// report file, each with a "File" child holding the path as written.

#include <string>
#include <vector>

namespace Plinsto {

// False, and `paths` unchanged, when the file cannot be read or parsed.
// A "Report" without a "File" text gives an empty path; other top-level
// elements are skipped.
bool LoadReportList(const std::string& path, std::vector<std::string>& paths);
// Replaces the file (creating it when missing); false when it cannot be written.
bool SaveReportList(const std::string& path, const std::vector<std::string>& paths);

}  // namespace Plinsto
