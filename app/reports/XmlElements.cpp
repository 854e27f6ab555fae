#include "app/reports/XmlElements.h"

#include <tinyxml.h>

#include "app/reports/NumberText.h"

void readTextElement(const TiXmlNode* parent, const char* name, std::string& out)
{
    if (!parent)
        return;
    const TiXmlElement* element = parent->FirstChildElement(name);
    if (!element)
        return;
    const TiXmlNode* first = element->FirstChild();
    if (first && first->ToText())
        out = first->ValueStr();
}

int32_t readIntElement(const TiXmlNode* parent, const char* name)
{
    std::string text;
    readTextElement(parent, name, text);
    bool ok = false;
    return ReportText::ParseInt(text, ok);
}

double readFloatElement(const TiXmlNode* parent, const char* name)
{
    std::string text;
    readTextElement(parent, name, text);
    bool ok = false;
    return ReportText::ParseReal(text, ok);
}

bool readBoolElement(const TiXmlNode* parent, const char* name)
{
    std::string text;
    readTextElement(parent, name, text);
    return text == "true";
}

void addTextElement(TiXmlNode* parent, const char* name, const std::string& text)
{
    TiXmlElement* element = new TiXmlElement(name);
    element->LinkEndChild(new TiXmlText(text));
    parent->LinkEndChild(element);
}

void addIntElement(TiXmlNode* parent, const char* name, int32_t value)
{
    addTextElement(parent, name, ReportText::FormatInt(value));
}

void addFloatElement(TiXmlNode* parent, const char* name, double value)
{
    addTextElement(parent, name, ReportText::FormatReal(value));
}

void addBoolElement(TiXmlNode* parent, const char* name, bool value)
{
    addTextElement(parent, name, value ? "true" : "false");
}
