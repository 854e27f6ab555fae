/*
 * Reads and writes a report file as a TinyXML document with two top-level elements: "Report" for
 * the settings and "Variables" with one "Variable" child per descriptor, in list order. Fields
 * that hang on another field (the scale fields on UseScale, the type-specific fields on Type, the
 * constant's type and value on SourceType) are written and read under the same test, so load
 * mirrors save. The differs methods compare member by member, type-specific members included
 * whatever the type.
 */
#include "app/reports/Report.h"

#include <tinyxml.h>

#include <cmath>

#include "app/reports/XmlElements.h"
#include "app/reports/XmlFile.h"
#include "common/Cp1251.h"

namespace {

// The SourceType of a constant; only such variables carry the Type and Value elements.
const int32_t kConstantSource = 28;

// A constant's type is the value kind of its cell.
enum ConstantType { ConstantBool = 1, ConstantByte = 2, ConstantInt = 3, ConstantReal = 4 };

// Byte, integer and real: the types stored through an integer element.
bool isNumberType(int type)
{
    return type >= ConstantByte && type <= ConstantReal;
}

// Called only for constants; a type outside 1 to 4, 0 included, writes no Value element.
void writeConstant(TiXmlElement* variable, const VariableDescriptor& d)
{
    // A real is stored as an integer: the fraction is lost, as it always was.
    if (d.Type == ConstantBool)
        addBoolElement(variable, "Value", d.Value.toBool(ConstantBool));
    else if (isNumberType(d.Type))
        addIntElement(variable, "Value", d.Value.toInt(d.Type));
}

// Mirrors writeConstant, building the cell in the constant's own type from the stored integer;
// another type leaves Value as the default cell.
void readConstant(const TiXmlElement* variable, VariableDescriptor& d)
{
    if (d.Type == ConstantBool)
        d.Value = ValueCell::fromBool(readBoolElement(variable, "Value"));
    else if (isNumberType(d.Type))
        d.Value = ValueCell::fromInteger(readIntElement(variable, "Value"), d.Type);
}

// The new element is linked under `variables`, which then owns it and frees it with the document.
void writeVariable(TiXmlElement* variables, const VariableDescriptor& d)
{
    TiXmlElement* variable = new TiXmlElement("Variable");
    addIntElement(variable, "SourceType", d.SourceType);
    addTextElement(variable, "Name", d.Name);
    addIntElement(variable, "Param1", d.Param1);
    addIntElement(variable, "Param2", d.Param2);
    addIntElement(variable, "CalcType", d.CalcType);
    addIntElement(variable, "ValType", d.ValType);
    addBoolElement(variable, "Visible", d.Visible);
    addTextElement(variable, "Color", d.Color);
    addFloatElement(variable, "Multiplier", d.Multiplier);
    addIntElement(variable, "TagValueType", d.TagValueType);
    if (d.SourceType == kConstantSource) {
        addIntElement(variable, "Type", d.Type);
        writeConstant(variable, d);
    }
    variables->LinkEndChild(variable);
}

// Starts from a default descriptor, so the members the file does not hold keep their defaults, and
// a variable that is no constant keeps Type 0 and an empty Value.
VariableDescriptor readVariable(const TiXmlElement* variable)
{
    VariableDescriptor d;
    d.SourceType = readIntElement(variable, "SourceType");
    readTextElement(variable, "Name", d.Name);
    d.Param1 = readIntElement(variable, "Param1");
    d.Param2 = readIntElement(variable, "Param2");
    d.CalcType = readIntElement(variable, "CalcType");
    d.ValType = readIntElement(variable, "ValType");
    d.Visible = readBoolElement(variable, "Visible");
    readTextElement(variable, "Color", d.Color);
    // The element is read as a double and narrowed to the float member.
    d.Multiplier = float(readFloatElement(variable, "Multiplier"));
    d.TagValueType = readIntElement(variable, "TagValueType");
    if (d.SourceType == kConstantSource) {
        d.Type = readIntElement(variable, "Type");
        readConstant(variable, d);
    }
    return d;
}

// Reals differ by value; two NaNs are no difference (the same cell would
// otherwise never equal itself).
bool realsDiffer(float a, float b)
{
    // Two NaNs compare unequal with !=, hence the extra test; a NaN against a number still
    // differs.
    return a != b && !(std::isnan(a) && std::isnan(b));
}

}  // namespace

// The cell is compared through all three readings without regard to Type, and Type is compared on
// its own. The scale members are compared too, though load never sets them.
bool VariableDescriptor::differs(const VariableDescriptor& other) const
{
    return SourceType != other.SourceType || Name != other.Name || Param1 != other.Param1 ||
           Param2 != other.Param2 || Value.firstByte() != other.Value.firstByte() ||
           Value.asInt() != other.Value.asInt() || realsDiffer(Value.asFloat(), other.Value.asFloat()) ||
           Type != other.Type || CalcType != other.CalcType || ValType != other.ValType ||
           Visible != other.Visible || realsDiffer(Multiplier, other.Multiplier) || UseScale != other.UseScale ||
           ScaleIntervalType != other.ScaleIntervalType || ScaleIntervalValue != other.ScaleIntervalValue ||
           Color != other.Color || TagValueType != other.TagValueType;
}

bool Report::load(const std::string& path)
{
    TiXmlDocument document;
    if (!ReportXml::LoadDocument(document, path.c_str()))
        return false;
    const TiXmlElement* report = document.FirstChildElement("Report");
    if (!report)
        return false;

    readTextElement(report, "Name", Name);
    readTextElement(report, "Note", Note);
    ShiftWork = readBoolElement(report, "ShiftWork");
    UseScale = readBoolElement(report, "UseScale");
    // Only present when UseScale is set; otherwise the members keep their values, the default 1
    // for a new Report.
    if (UseScale) {
        ScaleIntervalType = readIntElement(report, "ScaleIntervalType");
        ScaleIntervalValue = readIntElement(report, "ScaleIntervalValue");
        DataContinuity = readBoolElement(report, "DataContinuity");
    }
    Type = readIntElement(report, "Type");
    // Only the branch of the stored type is read; an unknown type reads no type-specific field.
    switch (Type) {
    case GraphReport:
        AlternateBack = readBoolElement(report, "AlternateBack");
        AlterIntervalType = readIntElement(report, "AlterIntervalType");
        AlterIntervalValue = readIntElement(report, "AlterIntervalValue");
        break;
    case MapReport:
        readTextElement(report, "MapFile", MapFile);
        break;
    case TableReport:
    case GroupReport:
        DisplayTableTotal = readBoolElement(report, "DisplayTableTotal");
        break;
    default:
        break;
    }

    // A sibling of "Report", not its child. Without it the list is kept as it was; with it the
    // list is replaced, and an empty element gives an empty list.
    if (const TiXmlElement* variables = document.FirstChildElement("Variables")) {
        Variables.clear();
        for (const TiXmlElement* variable = variables->FirstChildElement("Variable"); variable;
             variable = variable->NextSiblingElement("Variable"))
            Variables.push_back(readVariable(variable));
    }
    return true;
}

bool Report::save(const std::string& path) const
{
    TiXmlDocument document;
    // The document owns every node linked into it and frees them when it goes out of scope, after
    // a failed save as well.
    TiXmlElement* report = new TiXmlElement("Report");
    document.LinkEndChild(report);
    addTextElement(report, "Name", Name);
    addTextElement(report, "Note", Note);
    addBoolElement(report, "ShiftWork", ShiftWork);
    addBoolElement(report, "UseScale", UseScale);
    // Written under the same test load reads them under, so the two stay in step.
    if (UseScale) {
        addIntElement(report, "ScaleIntervalType", ScaleIntervalType);
        addIntElement(report, "ScaleIntervalValue", ScaleIntervalValue);
        addBoolElement(report, "DataContinuity", DataContinuity);
    }
    addIntElement(report, "Type", Type);
    switch (Type) {
    case GraphReport:
        addBoolElement(report, "AlternateBack", AlternateBack);
        addIntElement(report, "AlterIntervalType", AlterIntervalType);
        addIntElement(report, "AlterIntervalValue", AlterIntervalValue);
        break;
    case MapReport:
        addTextElement(report, "MapFile", MapFile);
        break;
    case TableReport:
    case GroupReport:
        addBoolElement(report, "DisplayTableTotal", DisplayTableTotal);
        break;
    default:
        break;
    }

    // Written even for an empty list, so that loading the file again clears the variables.
    TiXmlElement* variables = new TiXmlElement("Variables");
    document.LinkEndChild(variables);
    for (const VariableDescriptor& d : Variables)
        writeVariable(variables, d);
    return ReportXml::SaveDocument(document, path.c_str());
}

bool Report::differs(const Report& other) const
{
    if (this == &other)
        return false;
    // Scalar members and the list length come first; the variables are then compared pairwise by
    // position, so the same variables in another order count as a difference.
    if (Name != other.Name || Note != other.Note || Type != other.Type || MapFile != other.MapFile ||
        AlternateBack != other.AlternateBack || AlterIntervalType != other.AlterIntervalType ||
        AlterIntervalValue != other.AlterIntervalValue || UseScale != other.UseScale ||
        ScaleIntervalType != other.ScaleIntervalType || ScaleIntervalValue != other.ScaleIntervalValue ||
        DataContinuity != other.DataContinuity || DisplayTableTotal != other.DisplayTableTotal ||
        ShiftWork != other.ShiftWork || Variables.size() != other.Variables.size())
        return true;
    for (size_t i = 0; i < Variables.size(); ++i)
        if (Variables[i].differs(other.Variables[i]))
            return true;
    return false;
}

void reportTypeNames(std::vector<std::string>& names)
{
    // The literals are UTF-8 in the source and are converted to the Windows-1251 the report texts
    // use.
    for (const char* name : {"График", "Карта", "Таблица", "Групповой"})
        names.push_back(Common::Utf8ToCp1251(name));
}
