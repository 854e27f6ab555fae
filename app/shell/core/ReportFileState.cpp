#include "app/shell/core/ReportFileState.h"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>

#include "app/reports/Report.h"

namespace {

// The types a view exists for.
bool isKnownReportType(int32_t type)
{
    return type >= GraphReport && type <= GroupReport;
}

}  // namespace

ReportFileState loadReportFile(const std::string& path, Report& report)
{
    if (report.load(path))
        return isKnownReportType(report.Type) ? ReportFileState::Readable : ReportFileState::UnknownType;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        // Only a path that leads nowhere is missing; one that cannot be
        // followed (no permission to search a folder, a loop of links) is
        // there for all the program can tell.
        return errno == ENOENT || errno == ENOTDIR ? ReportFileState::Missing : ReportFileState::Unreadable;
    if (!S_ISREG(info.st_mode) || !std::ifstream(path, std::ios::binary).is_open())
        return ReportFileState::Unreadable;
    return ReportFileState::Damaged;
}
