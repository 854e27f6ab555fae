#pragma once
// A look at a document's markup before it is parsed: the parser descends once
// per nested element, so a document nested deeper than any real file would
// exhaust the stack.

#include <string>

namespace ReportXml {

// False when elements nest deeper than `limit`, or when a tag holds a '<', or
// a '>' within quotes (never written by this system, and where parsers
// disagree on where the tag ends). Comments, CDATA sections, declarations and
// end tags open no level.
bool NestingWithin(const std::string& text, int limit);

}  // namespace ReportXml
