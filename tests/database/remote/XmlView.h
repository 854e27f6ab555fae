#pragma once
// A namespace-aware view of an XML message for the tests: elements are found
// by namespace URI and local name (XPath with the prefixes "soap" for the
// SOAP 1.1 envelope and "vw" for the service), never by the prefixes the
// message happens to use.

#include <string>
#include <vector>

struct _xmlDoc;

namespace TestSupport {

extern const char* const kServiceNamespace;  // the default service namespace

class XmlView {
public:
    explicit XmlView(const std::string& text);
    ~XmlView();
    XmlView(const XmlView&) = delete;
    XmlView& operator=(const XmlView&) = delete;

    bool Parsed() const { return document_ != nullptr; }
    int Count(const std::string& xpath) const;
    // The text of the first match; "<none>" when nothing matches.
    std::string Text(const std::string& xpath) const;
    // "{namespace}local" of each element child of the first match, in order.
    std::vector<std::string> Children(const std::string& xpath) const;
    // Whether the body's element, as a document of its own, passes xmllint
    // against the service's schema; `report` gets xmllint's output.
    bool BodyElementMatchesSchema(std::string& report) const;

private:
    _xmlDoc* document_ = nullptr;
};

}  // namespace TestSupport
