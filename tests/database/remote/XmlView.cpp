#include "XmlView.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cstdio>
#include <memory>

#include "tests/support/TempFolder.h"

namespace TestSupport {

const char* const kServiceNamespace = "www.norvath.example/VerdanWebService";

namespace {

struct Query {
    xmlXPathContextPtr context = nullptr;
    xmlXPathObjectPtr result = nullptr;
    ~Query()
    {
        if (result)
            xmlXPathFreeObject(result);
        if (context)
            xmlXPathFreeContext(context);
    }
    // Zero when evaluation failed (null result) or when the result holds no node set.
    int Size() const { return result && result->nodesetval ? result->nodesetval->nodeNr : 0; }
    xmlNodePtr First() const { return Size() > 0 ? result->nodesetval->nodeTab[0] : nullptr; }
};

void Evaluate(xmlDocPtr document, const std::string& xpath, Query& query)
{
    query.context = xmlXPathNewContext(document);
    xmlXPathRegisterNs(query.context, BAD_CAST "soap", BAD_CAST "http://schemas.xmlsoap.org/soap/envelope/");
    xmlXPathRegisterNs(query.context, BAD_CAST "vw", BAD_CAST kServiceNamespace);
    query.result = xmlXPathEvalExpression(BAD_CAST xpath.c_str(), query.context);
}

}  // namespace

XmlView::XmlView(const std::string& text)
{
    // Parsed with no network access and no printed errors or warnings. Malformed text only leaves
    // document_ null, which Parsed reports.
    document_ = xmlReadMemory(text.data(), static_cast<int>(text.size()), "message.xml", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

XmlView::~XmlView()
{
    if (document_)
        xmlFreeDoc(document_);
}

int XmlView::Count(const std::string& xpath) const
{
    if (!document_)
        return 0;
    Query query;
    Evaluate(document_, xpath, query);
    return query.Size();
}

std::string XmlView::Text(const std::string& xpath) const
{
    if (!document_)
        return "<none>";
    Query query;
    Evaluate(document_, xpath, query);
    xmlNodePtr node = query.First();
    if (!node)
        return "<none>";
    xmlChar* content = xmlNodeGetContent(node);
    // libxml may return null content; it is read as an empty string here.
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

std::vector<std::string> XmlView::Children(const std::string& xpath) const
{
    std::vector<std::string> names;
    if (!document_)
        return names;
    Query query;
    Evaluate(document_, xpath, query);
    xmlNodePtr node = query.First();
    for (xmlNodePtr child = node ? node->children : nullptr; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        // An element in no namespace still gets braces, e.g. "{}Item", so every name has the same
        // shape.
        std::string ns = child->ns && child->ns->href ? reinterpret_cast<const char*>(child->ns->href) : "";
        names.push_back("{" + ns + "}" + reinterpret_cast<const char*>(child->name));
    }
    return names;
}

bool XmlView::BodyElementMatchesSchema(std::string& report) const
{
    if (!document_)
        return false;
    Query query;
    Evaluate(document_, "/soap:Envelope/soap:Body/*[1]", query);
    xmlNodePtr body = query.First();
    if (!body)
        return false;
    // The body's first element is copied into a document of its own so that xmllint validates it
    // as the root. xmlReconciliateNs re-declares, on the copy, the namespaces it took from the
    // envelope.
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> alone(xmlNewDoc(BAD_CAST "1.0"), xmlFreeDoc);
    xmlNodePtr copy = xmlDocCopyNode(body, alone.get(), 1);
    xmlDocSetRootElement(alone.get(), copy);
    xmlReconciliateNs(alone.get(), copy);
    TempFolder folder;
    const std::string file = folder.File("body.xml");
    xmlSaveFormatFileEnc(file.c_str(), alone.get(), "UTF-8", 0);
    // stderr is merged into the pipe so that the report holds xmllint's validation messages. A
    // zero exit status from pclose means the element matched the schema.
    const std::string command = "xmllint --noout --nonet --schema '" NORVATH_SOAP_SCHEMA "' '" + file + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    char buffer[512];
    report.clear();
    while (fgets(buffer, sizeof buffer, pipe))
        report += buffer;
    return pclose(pipe) == 0;
}

}  // namespace TestSupport
