#pragma once
// The receiver of readings that the read steps turn records into.

#include <cstddef>

#include "app/reports/ValueCell.h"
#include "common/CommonData.h"

namespace VariableLibrary {

class ReadingSink {
public:
    // One reading of `kind` (1 bool, 2 byte, 3 int, 4 float, 5 duration).
    virtual void addSample(const CommonData::DateTime& time, const ValueCell& value, int kind) = 0;
    // About this many readings follow: room for them can be made at once.
    virtual void expectReadings(size_t) {}

protected:
    ~ReadingSink() = default;
};

}  // namespace VariableLibrary
