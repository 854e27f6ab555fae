#include "installer-plugin/MapFileEdit.h"

#include <tinyxml.h>

#include "installer-plugin/PluginReport.h"
#include "installer-plugin/XmlFields.h"

namespace Plinsto {

namespace {

// Whether the element holds just what setting `mapFile` would put there.
bool ReadsAs(const TiXmlElement* element, const std::string& mapFile)
{
    if (!element)
        return mapFile.empty();
    const TiXmlNode* first = element->FirstChild();
    if (!first)
        return mapFile.empty();
    return first->ToText() && !first->NextSibling() && first->ValueStr() == mapFile;
}

}  // namespace

MapFileEdit SetMapFileOfMapReport(TiXmlDocument& document, const std::string& mapFile)
{
    TiXmlElement* report = document.FirstChildElement("Report");
    if (!report || ReadIntField(report, "Type") != kMapReportType)
        return MapFileEdit::NotAMapReport;
    TiXmlElement* element = report->FirstChildElement("MapFile");
    if (ReadsAs(element, mapFile))
        return MapFileEdit::Unchanged;
    if (!element) {
        // A Type that reads 2 is there, so the insertion cannot fail.
        TiXmlNode* inserted = report->InsertAfterChild(report->FirstChildElement("Type"), TiXmlElement("MapFile"));
        element = inserted->ToElement();
    }
    element->Clear();
    element->LinkEndChild(new TiXmlText(mapFile));
    return MapFileEdit::Changed;
}

}  // namespace Plinsto
