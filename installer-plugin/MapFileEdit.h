#pragma once
// Setting the map file of a map report inside its own document, so that every
// other element, attribute and comment of the file stays as it was, whichever
// program wrote it.

#include <string>

class TiXmlDocument;

namespace Plinsto {

enum class MapFileEdit {
    NotAMapReport,  // nothing changed
    Unchanged,      // a map report that names `mapFile` already
    Changed,
};

// When the document's top-level "Report" has the Type of a map report, puts
// `mapFile` into its first "MapFile" (added right after "Type" when missing).
// A report whose map file reads as `mapFile` already is left as it is; a
// missing "MapFile" reads as empty.
MapFileEdit SetMapFileOfMapReport(TiXmlDocument& document, const std::string& mapFile);

}  // namespace Plinsto
