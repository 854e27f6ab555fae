#pragma once
// Why a report file of the report list cannot be used, so the explorer lists
// it for what it is and opening it says so.

#include <string>

class Report;

enum class ReportFileState {
    Readable,
    Missing,      // no file at the path
    Unreadable,   // there, but not a file that can be read (a folder, no permission)
    Damaged,      // read, but no report in it
    UnknownType,  // a report of a type no view shows
};

// Loads the report at `path` (narrow text, as the list holds it) into `report`
// and tells how that went.
ReportFileState loadReportFile(const std::string& path, Report& report);
