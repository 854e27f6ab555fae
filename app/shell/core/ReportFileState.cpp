#include "app/shell/core/ReportFileState.h"

#include <sys/stat.h>

#include <fstream>

#include "app/reports/Report.h"

ReportFileState loadReportFile(const std::string& path, Report& report)
{
    if (report.load(path))
        return ReportFileState::Readable;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return ReportFileState::Missing;
    if (!S_ISREG(info.st_mode) || !std::ifstream(path, std::ios::binary).is_open())
        return ReportFileState::Unreadable;
    return ReportFileState::Damaged;
}
