#pragma once
// Loading and saving the engine's XML documents as the system has always
// stored them: no declaration, CR LF line ends, and Windows-1251 bytes passed
// through untouched (the encoding is left unknown to the parser).

class TiXmlDocument;

namespace ReportXml {

// False when the file cannot be read or is not well-formed (an empty file
// included).
bool LoadDocument(TiXmlDocument& document, const char* path);
// Replaces the file; false when it cannot be created or fully written.
bool SaveDocument(const TiXmlDocument& document, const char* path);

}  // namespace ReportXml
