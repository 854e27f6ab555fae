#pragma once
// A report as its file keeps it: name, note, type, scale, type-specific
// settings and the ordered variables. Texts are Windows-1251.

#include <cstdint>
#include <string>
#include <vector>

#include "app/reports/ValueCell.h"

enum ReportType : int32_t {
    GraphReport = 1,
    MapReport = 2,
    TableReport = 3,
    GroupReport = 4,
};

// One variable of a report. The three per-variable scale members are never
// stored in a file; only the idle-time figure sets them on a sub-variable.
struct VariableDescriptor {
    int32_t SourceType = 28;  // the constant
    std::string Name;
    int32_t Param1 = 0;
    int32_t Param2 = 0;
    ValueCell Value;  // the constant, read by Type
    int32_t Type = 0;  // the constant's type: 1 bool, 2 byte, 3 int, 4 real
    int32_t CalcType = 0;
    int32_t ValType = 0;
    bool Visible = false;
    float Multiplier = 0.0f;
    bool UseScale = false;
    int32_t ScaleIntervalType = 0;
    int32_t ScaleIntervalValue = 0;
    std::string Color;
    int32_t TagValueType = 0;

    // True when any member differs; `Value` by its first byte, its integer
    // and its real reading.
    bool differs(const VariableDescriptor& other) const;
};

struct Report {
    std::string Name;
    std::string Note;
    int32_t Type = TableReport;
    std::string MapFile;
    bool AlternateBack = false;
    int32_t AlterIntervalType = 1;
    int32_t AlterIntervalValue = 1;
    bool UseScale = false;
    int32_t ScaleIntervalType = 1;
    int32_t ScaleIntervalValue = 1;
    bool DataContinuity = false;
    bool DisplayTableTotal = false;
    bool ShiftWork = false;
    std::vector<VariableDescriptor> Variables;

    // Reads the report file into this report. False, and nothing changed,
    // when the file cannot be read or has no top-level "Report" element.
    // Members whose elements are not read keep their values.
    bool load(const std::string& path);
    // Writes the report file, replacing it; false when it cannot be written.
    bool save(const std::string& path) const;
    // False for this very report; else true as soon as any member differs.
    bool differs(const Report& other) const;
};

// Appends "График", "Карта", "Таблица", "Групповой" (Windows-1251), so that
// position i of an empty list names type i + 1.
void reportTypeNames(std::vector<std::string>& names);
