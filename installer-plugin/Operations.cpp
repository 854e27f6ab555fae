/*
 * Maintains the report list file and the map reports it names. AddReport and RemoveReport load the
 * list, find entries by PathsEqual against the optional current folder, and save only when an
 * entry is added or removed. SetMapFile walks the listed reports in order and edits the first one
 * that loads and is a map report. ClearMapFile is SetMapFile with an empty path.
 */
#include "installer-plugin/Operations.h"

#include <tinyxml.h>

#include <algorithm>
#include <vector>

#include "installer-plugin/MapFileEdit.h"
#include "installer-plugin/Paths.h"
#include "installer-plugin/ReportList.h"
#include "installer-plugin/XmlFile.h"

namespace Plinsto {

namespace {

std::vector<std::string> ListedReports(const std::string& listPath)
{
    std::vector<std::string> reports;
    LoadReportList(listPath, reports);
    return reports;
}

std::vector<std::string>::iterator FirstEqual(std::vector<std::string>& reports, const std::string& reportPath,
                                              const std::optional<std::string>& currentFolder)
{
    return std::find_if(reports.begin(), reports.end(), [&](const std::string& listed) {
        return PathsEqual(listed, reportPath, currentFolder);
    });
}

}  // namespace

void AddReport(const std::string& listPath, const std::string& reportPath,
               const std::optional<std::string>& currentFolder)
{
    std::vector<std::string> reports = ListedReports(listPath);
    // A path already listed, judged by path equality rather than spelling, is not added, and the
    // list is not saved.
    if (FirstEqual(reports, reportPath, currentFolder) != reports.end())
        return;
    reports.push_back(reportPath);
    SaveReportList(listPath, reports);
}

void RemoveReport(const std::string& listPath, const std::string& reportPath,
                  const std::optional<std::string>& currentFolder)
{
    std::vector<std::string> reports = ListedReports(listPath);
    auto listed = FirstEqual(reports, reportPath, currentFolder);
    if (listed == reports.end())
        return;
    // Only the first matching entry is erased; a report listed twice keeps its other entry.
    reports.erase(listed);
    SaveReportList(listPath, reports);
}

void SetMapFile(const std::string& listPath, const std::string& mapPath)
{
    // Edited in place rather than rewritten through `PluginReport`: a rewrite
    // would drop what only the desktop program's form holds (shift work, data
    // continuity, multipliers, tag value types, constants).
    for (const std::string& reportPath : ListedReports(listPath)) {
        TiXmlDocument document;
        // Unloadable reports and reports of another type are skipped. The loop stops at the first
        // map report, even an unchanged one, so later map reports are never touched.
        if (!LoadDocument(document, reportPath))
            continue;
        MapFileEdit edit = SetMapFileOfMapReport(document, mapPath);
        if (edit == MapFileEdit::NotAMapReport)
            continue;
        // Written only when the text changes, as the report list is.
        if (edit == MapFileEdit::Changed)
            SaveDocument(document, reportPath);
        return;
    }
}

void ClearMapFile(const std::string& listPath)
{
    SetMapFile(listPath, std::string());
}

}  // namespace Plinsto
