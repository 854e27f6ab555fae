#pragma once
// The element functions every file of the report engine is read and written
// with (report files, the report list, the GPX export): one child element per
// value, holding one text node. Texts are Windows-1251 bytes and pass through
// unchanged; numbers are written and read in the C locale.

#include <cstdint>
#include <string>

class TiXmlNode;

// Assigns the text of the first child element `name` of `parent` when that
// element's first node is text; otherwise leaves `out` as it was.
void readTextElement(const TiXmlNode* parent, const char* name, std::string& out);
// The text parsed as "%d"; 0 when missing or no number.
int32_t readIntElement(const TiXmlNode* parent, const char* name);
// The text parsed as "%f"; 0.0 when missing or no number.
double readFloatElement(const TiXmlNode* parent, const char* name);
// True exactly when the text is "true".
bool readBoolElement(const TiXmlNode* parent, const char* name);

// Appends a new element `name` with one text node, also when `text` is empty.
void addTextElement(TiXmlNode* parent, const char* name, const std::string& text);
void addIntElement(TiXmlNode* parent, const char* name, int32_t value);
void addFloatElement(TiXmlNode* parent, const char* name, double value);
void addBoolElement(TiXmlNode* parent, const char* name, bool value);
