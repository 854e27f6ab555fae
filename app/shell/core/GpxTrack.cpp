#include "app/shell/core/GpxTrack.h"

#include <tinyxml.h>

#include <cstdio>

#include "app/reports/XmlElements.h"
#include "app/reports/XmlFile.h"
#include "app/shell/core/DesktopHelpers.h"

namespace {

// Six digits after the point, never an exponent, a point whatever the locale.
std::string coordinateText(float value)
{
    char buffer[64];
    snprintf(buffer, sizeof buffer, "%f", double(value));
    std::string text = buffer;
    for (char& c : text) {
        if (c == ',')
            c = '.';
    }
    return text;
}

// A position GPX can hold: latitude -90 to 90, longitude -180 to 180. A
// record at exactly 0 carries no fix, nor does one outside (or not a number).
bool hasFix(const CommonData::GPSData& record)
{
    const float latitude = record.Latitude;
    const float longitude = record.Longitude;
    return latitude != 0 && longitude != 0 && latitude >= -90.0f && latitude <= 90.0f && longitude >= -180.0f &&
           longitude <= 180.0f;
}

}  // namespace

bool writeGpxTrack(const std::string& fileName, const std::vector<CommonData::GPSData>& records)
{
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    auto* gpx = new TiXmlElement("gpx");
    gpx->SetAttribute("version", "1.1");
    gpx->SetAttribute("creator", "Lettrova");
    gpx->SetAttribute("xmlns", "http://www.topografix.com/GPX/1/1");
    document.LinkEndChild(gpx);
    auto* track = new TiXmlElement("trk");
    gpx->LinkEndChild(track);
    auto* segment = new TiXmlElement("trkseg");
    track->LinkEndChild(segment);

    std::string time;
    for (const CommonData::GPSData& record : records) {
        if (!hasFix(record))
            continue;
        auto* point = new TiXmlElement("trkpt");
        point->SetAttribute("lat", coordinateText(record.Latitude));
        // GPX takes the meridian 180 as -180 only.
        point->SetAttribute("lon", coordinateText(record.Longitude == 180.0f ? -180.0f : record.Longitude));
        // The logger knows no elevation, dilution or satellite count, and GPX
        // has no empty value for them: only the time is written.
        formatGpxTime(record.Time, time);
        addTextElement(point, "time", time);
        segment->LinkEndChild(point);
    }
    return ReportXml::SaveDocument(document, fileName.c_str());
}
