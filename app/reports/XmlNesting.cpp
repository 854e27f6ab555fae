#include "app/reports/XmlNesting.h"

#include <cstring>

namespace ReportXml {

namespace {

bool startsWith(const std::string& text, size_t at, const char* prefix)
{
    return text.compare(at, std::strlen(prefix), prefix) == 0;
}

// True when the quotes of `tag` are balanced, so its first '>' is its end.
bool quotesClosed(const std::string& tag)
{
    char quote = 0;
    for (char c : tag) {
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        }
    }
    return quote == 0;
}

}  // namespace

bool NestingWithin(const std::string& text, int limit)
{
    int depth = 0;
    size_t at = text.find('<');
    while (at != std::string::npos) {
        size_t next;
        if (startsWith(text, at, "<!--")) {
            size_t end = text.find("-->", at + 4);
            next = end == std::string::npos ? end : end + 3;
        } else if (startsWith(text, at, "<![CDATA[")) {
            size_t end = text.find("]]>", at + 9);
            next = end == std::string::npos ? end : end + 3;
        } else {
            size_t end = text.find('>', at + 1);
            std::string tag = text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
            if (tag.find('<') != std::string::npos || !quotesClosed(tag))
                return false;
            if (tag.empty() || tag[0] == '?' || tag[0] == '!') {
                // a declaration or a markup declaration
            } else if (tag[0] == '/') {
                if (depth > 0)
                    --depth;
            } else if (end == std::string::npos || tag.back() != '/') {
                if (++depth > limit)
                    return false;
            }
            next = end == std::string::npos ? end : end + 1;
        }
        at = next == std::string::npos ? next : text.find('<', next);
    }
    return true;
}

}  // namespace ReportXml
