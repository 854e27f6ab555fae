#pragma once
// Loading and saving the engine's XML documents as the system has always
// stored them: no declaration, CR LF line ends, and Windows-1251 bytes passed
// through untouched (the encoding is left unknown to the parser).

#include <string>

class TiXmlDocument;

namespace ReportXml {

// False when the file cannot be read, is not a regular file of at most a few
// megabytes, nests its elements deeper than any real file, or is not
// well-formed (an empty file included).
bool LoadDocument(TiXmlDocument& document, const char* path);
// Replaces the file at once, keeping its mode; false, with the file as it was,
// when the new content cannot be fully written and synced beside it, or when
// the path (after following links) names something other than a regular file
// or a file this process may not write.
bool SaveDocument(const TiXmlDocument& document, const char* path);
// The same for any bytes (the text exports).
bool SaveBytes(const std::string& bytes, const char* path);

}  // namespace ReportXml
