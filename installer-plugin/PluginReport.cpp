/*
 * Reads and writes a report file as a tree of field elements. LoadReport and SaveReport walk the
 * same fields in the same order, and each conditional group is guarded by the same flag or type on
 * both sides, so a saved record loads back into equal fields. Variables sit in a second top-level
 * element beside "Report", one "Variable" per entry. Only constants (SourceType 22) carry a "Type"
 * and a "Value", whose four raw bytes in ConstantValue are turned into and out of integer text
 * according to that Type.
 */
#include "installer-plugin/PluginReport.h"

#include <tinyxml.h>

#include <cmath>
#include <cstring>

#include "installer-plugin/XmlFields.h"
#include "installer-plugin/XmlFile.h"

namespace Plinsto {

void ConstantValue::SetByte(uint8_t value)
{
    // Only the first byte is set; the other three keep whatever an earlier SetInt or SetReal left,
    // and Byte() reads just this one.
    Bytes[0] = value;
}

void ConstantValue::SetInt(int32_t value)
{
    // The bytes are in the host's byte order, and Int() copies the same four back, so SetInt
    // followed by Int returns the value unchanged.
    std::memcpy(Bytes, &value, 4);
}

void ConstantValue::SetReal(float value)
{
    std::memcpy(Bytes, &value, 4);
}

int32_t ConstantValue::Int() const
{
    int32_t value;
    std::memcpy(&value, Bytes, 4);
    return value;
}

float ConstantValue::Real() const
{
    float value;
    std::memcpy(&value, Bytes, 4);
    return value;
}

namespace {

enum ConstantType : int32_t { kBool = 1, kByte = 2, kInt = 3, kReal = 4 };

// Toward zero; a real outside the integer range (or not a number) gives the
// nearest end instead of an undefined conversion.
int32_t Truncated(float value)
{
    if (std::isnan(value))
        return 0;
    // 2147483648.0f is 2^31. INT32_MAX has no exact float and rounds up to it, so every float at
    // or above it is out of range.
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(value);
}

void ReadValue(const TiXmlElement* element, PluginVariable& variable)
{
    switch (variable.Type) {
    case kBool:
        variable.Value.SetByte(ReadBoolField(element, "Value") ? 1 : 0);
        break;
    case kByte:
        // The text is read as a signed integer and cut to its low byte, so the "-56" that AddValue
        // writes for the byte 200 reads back as 200.
        variable.Value.SetByte(uint8_t(ReadIntField(element, "Value")));
        break;
    case kInt:
        variable.Value.SetInt(ReadIntField(element, "Value"));
        break;
    case kReal:
        // A real is kept in the file as integer text, so "3" becomes 3.0f.
        variable.Value.SetReal(float(ReadIntField(element, "Value")));
        break;
    default:
        break;
    }
}

void AddValue(TiXmlElement* element, const PluginVariable& variable)
{
    switch (variable.Type) {
    case kBool:
        AddBoolField(element, "Value", variable.Value.Byte() != 0);
        break;
    case kByte:
        // Written signed, so a byte of 200 appears as "-56".
        AddIntField(element, "Value", int8_t(variable.Value.Byte()));
        break;
    case kInt:
        AddIntField(element, "Value", variable.Value.Int());
        break;
    case kReal:
        // Only the integer part survives: 2.7f is written as "2" and -2.7f as "-2".
        AddIntField(element, "Value", Truncated(variable.Value.Real()));
        break;
    default:
        break;
    }
}

PluginVariable ReadVariable(const TiXmlElement* element)
{
    PluginVariable variable;
    variable.SourceType = ReadIntField(element, "SourceType");
    ReadTextField(element, "Name", variable.Name);
    variable.Param1 = ReadIntField(element, "Param1");
    variable.Param2 = ReadIntField(element, "Param2");
    variable.CalcType = ReadIntField(element, "CalcType");
    variable.ValType = ReadIntField(element, "ValType");
    variable.Visible = ReadBoolField(element, "Visible");
    ReadTextField(element, "Color", variable.Color);
    // Other sources leave Type at 0 and Value as constructed; an unknown Type also stores nothing.
    if (variable.SourceType == kConstantSourceType) {
        variable.Type = ReadIntField(element, "Type");
        ReadValue(element, variable);
    }
    return variable;
}

TiXmlElement* NewVariableElement(const PluginVariable& variable)
{
    TiXmlElement* element = new TiXmlElement("Variable");
    AddIntField(element, "SourceType", variable.SourceType);
    AddTextField(element, "Name", variable.Name);
    AddIntField(element, "Param1", variable.Param1);
    AddIntField(element, "Param2", variable.Param2);
    AddIntField(element, "CalcType", variable.CalcType);
    AddIntField(element, "ValType", variable.ValType);
    AddBoolField(element, "Visible", variable.Visible);
    AddTextField(element, "Color", variable.Color);
    // This must match the condition in ReadVariable. Otherwise a constant's Type and Value would
    // be lost, or would be looked for in a non-constant.
    if (variable.SourceType == kConstantSourceType) {
        AddIntField(element, "Type", variable.Type);
        AddValue(element, variable);
    }
    return element;
}

}  // namespace

bool PluginReport::LoadReport(const std::string& path)
{
    TiXmlDocument document;
    if (!LoadDocument(document, path))
        return false;
    const TiXmlElement* report = document.FirstChildElement("Report");
    if (!report)
        return false;

    ReadTextField(report, "Name", Name);
    ReadTextField(report, "Note", Note);
    UseScale = ReadBoolField(report, "UseScale");
    // The three scale fields are read only when UseScale is set; otherwise they keep their earlier
    // values.
    if (UseScale) {
        ScaleIntervalType = ReadIntField(report, "ScaleIntervalType");
        ScaleIntervalValue = ReadIntField(report, "ScaleIntervalValue");
        FillNull = ReadBoolField(report, "FillNull");
    }
    Type = ReadIntField(report, "Type");
    // A graph report reads the alternate-background fields and a map report its MapFile; any other
    // type reads neither.
    if (Type == kGraphReportType) {
        AlternateBack = ReadBoolField(report, "AlternateBack");
        AlterIntervalType = ReadIntField(report, "AlterIntervalType");
        AlterIntervalValue = ReadIntField(report, "AlterIntervalValue");
    } else if (Type == kMapReportType) {
        ReadTextField(report, "MapFile", MapFile);
    }

    // Variables is a sibling of Report, not its child. When the element is missing the old list is
    // kept; when it is present but empty the list becomes empty.
    if (const TiXmlElement* variables = document.FirstChildElement("Variables")) {
        Variables.clear();
        for (const TiXmlElement* variable = variables->FirstChildElement("Variable"); variable;
             variable = variable->NextSiblingElement("Variable"))
            Variables.push_back(ReadVariable(variable));
    }
    return true;
}

bool PluginReport::SaveReport(const std::string& path) const
{
    TiXmlDocument document;
    // Each new element is handed to its parent through LinkEndChild, and the document frees the
    // whole tree when it goes out of scope.
    TiXmlElement* report = new TiXmlElement("Report");
    AddTextField(report, "Name", Name);
    AddTextField(report, "Note", Note);
    AddBoolField(report, "UseScale", UseScale);
    if (UseScale) {
        AddIntField(report, "ScaleIntervalType", ScaleIntervalType);
        AddIntField(report, "ScaleIntervalValue", ScaleIntervalValue);
        AddBoolField(report, "FillNull", FillNull);
    }
    AddIntField(report, "Type", Type);
    if (Type == kGraphReportType) {
        AddBoolField(report, "AlternateBack", AlternateBack);
        AddIntField(report, "AlterIntervalType", AlterIntervalType);
        AddIntField(report, "AlterIntervalValue", AlterIntervalValue);
    } else if (Type == kMapReportType) {
        AddTextField(report, "MapFile", MapFile);
    }
    document.LinkEndChild(report);

    TiXmlElement* variables = new TiXmlElement("Variables");
    for (const PluginVariable& variable : Variables)
        variables->LinkEndChild(NewVariableElement(variable));
    // The Variables element is always written, even with no variables, so reloading the file
    // clears the list.
    document.LinkEndChild(variables);
    return SaveDocument(document, path);
}

}  // namespace Plinsto
