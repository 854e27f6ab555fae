/*
 * Converts the report list file to and from a vector of path strings, keeping the order of the
 * "Report" elements.
 */
#include "installer-plugin/ReportList.h"

#include <tinyxml.h>

#include "installer-plugin/XmlFields.h"
#include "installer-plugin/XmlFile.h"

namespace Plinsto {

bool LoadReportList(const std::string& path, std::vector<std::string>& paths)
{
    TiXmlDocument document;
    if (!LoadDocument(document, path))
        return false;
    // Order and duplicate entries are kept exactly as they appear in the file.
    paths.clear();
    for (const TiXmlElement* report = document.FirstChildElement("Report"); report;
         report = report->NextSiblingElement("Report")) {
        std::string file;
        ReadTextField(report, "File", file);
        paths.push_back(file);
    }
    return true;
}

bool SaveReportList(const std::string& path, const std::vector<std::string>& paths)
{
    TiXmlDocument document;
    for (const std::string& file : paths) {
        TiXmlElement* report = new TiXmlElement("Report");
        AddTextField(report, "File", file);
        document.LinkEndChild(report);
    }
    // An empty vector gives a document with no elements, so only empty text is written.
    return SaveDocument(document, path);
}

}  // namespace Plinsto
