#include "installer-plugin/MapFileEdit.h"

#include <tinyxml.h>

#include "installer-plugin/PluginReport.h"
#include "installer-plugin/XmlFields.h"

namespace Plinsto {

bool SetMapFileOfMapReport(TiXmlDocument& document, const std::string& mapFile)
{
    TiXmlElement* report = document.FirstChildElement("Report");
    if (!report || ReadIntField(report, "Type") != kMapReportType)
        return false;
    TiXmlElement* element = report->FirstChildElement("MapFile");
    if (!element) {
        // A Type that reads 2 is there, so the insertion cannot fail.
        TiXmlNode* inserted = report->InsertAfterChild(report->FirstChildElement("Type"), TiXmlElement("MapFile"));
        element = inserted->ToElement();
    }
    element->Clear();
    element->LinkEndChild(new TiXmlText(mapFile));
    return true;
}

}  // namespace Plinsto
