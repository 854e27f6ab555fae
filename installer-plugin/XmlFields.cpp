/*
 * Stores each field as a child element holding a single text node, and reads it back, turning the
 * text into an int32 or a bool. The readers treat a null parent or a missing element as absent.
 */
#include "installer-plugin/XmlFields.h"

#include <tinyxml.h>

#include <cerrno>
#include <cstdlib>

namespace Plinsto {

void ReadTextField(const TiXmlNode* parent, const char* name, std::string& field)
{
    const TiXmlElement* element = parent ? parent->FirstChildElement(name) : nullptr;
    const TiXmlNode* first = element ? element->FirstChild() : nullptr;
    // Only the first child node is checked, so an element whose text comes after a comment reads
    // as absent.
    if (first && first->ToText() && !first->ValueStr().empty())
        field = first->ValueStr();
}

int32_t ReadIntField(const TiXmlNode* parent, const char* name)
{
    std::string text;
    ReadTextField(parent, name, text);
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    long long value = strtoll(begin, &end, 10);
    // This is the case of no digits at all, as in "" or "abc". Text after the digits is ignored,
    // so "12px" gives 12.
    if (end == begin)
        return 0;
    // Out of range: the nearest value, never an undefined conversion.
    if (value > INT32_MAX)
        return INT32_MAX;
    // For example, "-9999999999" gives INT32_MIN.
    if (value < INT32_MIN)
        return INT32_MIN;
    return int32_t(value);
}

bool ReadBoolField(const TiXmlNode* parent, const char* name)
{
    std::string text;
    ReadTextField(parent, name, text);
    // "True", "1" and " true" all give false.
    return text == "true";
}

void AddTextField(TiXmlNode* parent, const char* name, const std::string& text)
{
    TiXmlElement* element = new TiXmlElement(name);
    element->LinkEndChild(new TiXmlText(text));
    parent->LinkEndChild(element);
}

void AddIntField(TiXmlNode* parent, const char* name, int32_t value)
{
    AddTextField(parent, name, std::to_string(value));
}

void AddBoolField(TiXmlNode* parent, const char* name, bool value)
{
    AddTextField(parent, name, value ? "true" : "false");
}

}  // namespace Plinsto
