/*
 * Reads and writes the report list as a TinyXML document of sibling top-level "Report" elements
 * with one "File" text each. Reading walks them in document order and writing appends them in list
 * order, so a round trip keeps the order.
 */
#include "app/reports/ReportList.h"

#include <tinyxml.h>

#include "app/reports/XmlElements.h"
#include "app/reports/XmlFile.h"

bool readReportList(const std::string& path, std::vector<std::string>& paths)
{
    TiXmlDocument document;
    if (!ReportXml::LoadDocument(document, path.c_str()))
        return false;
    // Cleared after the document has loaded, so what is read replaces the list rather than being
    // appended to it.
    paths.clear();
    for (const TiXmlElement* report = document.FirstChildElement("Report"); report;
         report = report->NextSiblingElement("Report")) {
        std::string file;
        readTextElement(report, "File", file);
        paths.push_back(file);
    }
    return true;
}

bool writeReportList(const std::string& path, const std::vector<std::string>& paths)
{
    TiXmlDocument document;
    for (const std::string& file : paths) {
        TiXmlElement* report = new TiXmlElement("Report");
        addTextElement(report, "File", file);
        document.LinkEndChild(report);
    }
    return ReportXml::SaveDocument(document, path.c_str());
}
