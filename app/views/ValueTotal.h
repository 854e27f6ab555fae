#pragma once
// The total of a table column over its points, folded by the column's value
// kind: a bool column keeps its last value, byte, integer and duration
// columns add up in 64 bits (a month of large counters overflows 32), real
// columns in a 32-bit real.

#include <cstdint>
#include <string>

#include "app/reports/Variable.h"

class ValueTotal {
public:
    ValueTotal() = default;
    explicit ValueTotal(int valueKind) : kind_(valueKind) {}

    // Folds the current value of `variable`.
    void add(VariableLibrary::Variable& variable);
    // The total as the views show values ("1"/"0" for bool, a byte total as
    // the integer it adds up to).
    std::string text() const;
    int kind() const { return kind_; }

private:
    int kind_ = 0;
    int64_t sum_ = 0;
    float real_ = 0.0f;
};
