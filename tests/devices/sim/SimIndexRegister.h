#pragma once
// An index register of a simulated logger: writing the register selects a row
// of a table, and a window of other tags (of any types) then shows that row.
// Reads of the window tags give the selected row's values, writes go into it,
// and a tag a row lacks is absent while that row is selected.
//
//   Sim::IndexRegister index(device, Type::Int, 257, {{Type::Int, 261}, {Type::Int, 262}});
//   index.SetRow(3, Type::Int, 261, Sim::IntBytes(42));
//   ... the master writes integer 257 := 3, then reads integer 261: 42 ...
//   index.Row(3, Type::Int, 262)       // what the master wrote while row 3 showed
//
// The row is the register's written value, little-endian and unsigned (an
// integer register written with -1 selects row 0xFFFFFFFF). The register starts
// present at row 0, and row 0 holds the window's tags as they were. It works through the device's write hook
// of the register's tag, so it must not outlive the device.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "tests/devices/sim/SimLogger.h"

namespace Sim {

struct TagName {
    Type type;
    uint32_t number;
};

class IndexRegister {
public:
    IndexRegister(Device& device, Type type, uint32_t number, const std::vector<TagName>& window);
    ~IndexRegister();
    IndexRegister(const IndexRegister&) = delete;
    IndexRegister& operator=(const IndexRegister&) = delete;

    // A window tag's value in `row`; an empty value makes the tag absent there.
    void SetRow(uint32_t row, Type type, uint32_t number, const Bytes& value);
    void SetRowInt(uint32_t row, uint32_t number, int32_t value) { SetRow(row, Type::Int, number, IntBytes(value)); }
    // The value a window tag holds in `row`; empty when absent.
    Bytes Row(uint32_t row, Type type, uint32_t number) const;
    int32_t RowInt(uint32_t row, uint32_t number) const { return IntOf(Row(row, Type::Int, number)); }
    // The row the window shows.
    uint32_t Selected() const;

private:
    using Key = std::pair<uint8_t, uint32_t>;
    using Values = std::map<Key, Bytes>;

    // With the logger's lock held: the window's values go back into their
    // row, and `row` takes the window.
    void Select(uint32_t row);
    bool InWindow(Type type, uint32_t number) const;

    Device& device_;
    Type type_;
    uint32_t number_;
    std::vector<TagName> window_;
    // Rows other than the selected one; the selected row lives in the window.
    std::map<uint32_t, Values> rows_;
    uint32_t selected_ = 0;
};

}  // namespace Sim
