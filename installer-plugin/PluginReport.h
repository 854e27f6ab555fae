#pragma once
// The plug-in's own record of a report file, in the older form the plug-in has
// always read and written: "FillNull" for the scale's empty intervals, and
// constants marked by SourceType 22.

#include <cstdint>
#include <string>
#include <vector>

namespace Plinsto {

enum : int32_t {
    kGraphReportType = 1,
    kMapReportType = 2,
    kConstantSourceType = 22,
};

// A constant's 4 bytes, read by the variable's Type: 1 bool and 2 byte in the
// first byte, 3 a 32-bit integer, 4 a 32-bit real.
struct ConstantValue {
    uint8_t Bytes[4] = {0, 0, 0, 0};

    void SetByte(uint8_t value);
    void SetInt(int32_t value);
    void SetReal(float value);
    uint8_t Byte() const { return Bytes[0]; }
    int32_t Int() const;
    float Real() const;
};

struct PluginVariable {
    int32_t SourceType = 0;
    std::string Name;
    int32_t Param1 = 0;
    int32_t Param2 = 0;
    ConstantValue Value;
    int32_t Type = 0;  // of a constant: 1 bool, 2 byte, 3 int, 4 real
    int32_t CalcType = 0;
    int32_t ValType = 0;
    bool Visible = false;
    std::string Color;
};

struct PluginReport {
    std::string Name;
    std::string Note;
    int32_t Type = 0;
    std::string MapFile;
    bool AlternateBack = false;
    int32_t AlterIntervalType = 1;
    int32_t AlterIntervalValue = 1;
    bool UseScale = false;
    int32_t ScaleIntervalType = 1;
    int32_t ScaleIntervalValue = 1;
    bool FillNull = false;
    std::vector<PluginVariable> Variables;

    // False, and nothing changed, when the file cannot be read or has no
    // top-level "Report". Fields whose elements are not read keep their values.
    bool LoadReport(const std::string& path);
    // Writes the record in the plug-in's form, replacing the file.
    bool SaveReport(const std::string& path) const;
};

}  // namespace Plinsto
