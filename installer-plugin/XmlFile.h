#pragma once
// Loading and saving the plug-in's XML files as the desktop program writes
// them: no declaration, TinyXML's printer, CR LF line ends, Windows-1251 bytes
// passed through untouched.

#include <string>

class TiXmlDocument;

namespace Plinsto {

// False when the file cannot be read or is not well-formed (an empty file
// included).
bool LoadDocument(TiXmlDocument& document, const std::string& path);
// Writes a temporary file beside `path` and then puts it in the file's place,
// so a save that fails leaves the old file as it was.
bool SaveDocument(const TiXmlDocument& document, const std::string& path);
// The temporary file a save of `path` writes first.
std::string TemporaryPathFor(const std::string& path);

}  // namespace Plinsto
