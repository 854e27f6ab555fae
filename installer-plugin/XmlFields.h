#pragma once
// Field elements of the plug-in's files: each field is a child element holding
// its value as text. Readers look at the first child element of the name only.

#include <cstdint>
#include <string>

class TiXmlNode;

namespace Plinsto {

// A missing or empty element, or one whose first child is not text, leaves
// `field` as it was.
void ReadTextField(const TiXmlNode* parent, const char* name, std::string& field);
// The decimal number at the start of the text (leading blanks, optional sign);
// 0 when the element is missing or holds no number.
int32_t ReadIntField(const TiXmlNode* parent, const char* name);
// True exactly for the text "true".
bool ReadBoolField(const TiXmlNode* parent, const char* name);

void AddTextField(TiXmlNode* parent, const char* name, const std::string& text);
void AddIntField(TiXmlNode* parent, const char* name, int32_t value);
void AddBoolField(TiXmlNode* parent, const char* name, bool value);

}  // namespace Plinsto
