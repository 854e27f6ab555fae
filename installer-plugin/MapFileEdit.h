#pragma once
// Setting the map file of a map report inside its own document, so that every
// other element, attribute and comment of the file stays as it was, whichever
// program wrote it.

#include <string>

class TiXmlDocument;

namespace Plinsto {

// When the document's top-level "Report" has the Type of a map report, puts
// `mapFile` into its first "MapFile" (added right after "Type" when missing)
// and returns true; otherwise changes nothing and returns false.
bool SetMapFileOfMapReport(TiXmlDocument& document, const std::string& mapFile);

}  // namespace Plinsto
