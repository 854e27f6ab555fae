/*
 * Simulates an index register on a Device. A write hook on the register's tag calls Select, which
 * saves the window tags' current device values into rows_ under the old row and then loads the new
 * row into the device. The selected row therefore lives only in the device's tags, and rows_ holds
 * every other row. SetRow, Row and Selected run inside Device::Atomically, so they never see that
 * split half done by the server thread.
 */
#include "tests/devices/sim/SimIndexRegister.h"

#include <stdexcept>

namespace Sim {

namespace {

// Up to four bytes are read, lowest first, and shorter values fill only the low bytes: a byte
// register written 5 selects row 5, and an integer written -1 selects 0xFFFFFFFF.
uint32_t RowOf(const Bytes& value)
{
    uint32_t row = 0;
    for (size_t i = 0; i < value.size() && i < 4; ++i)
        row |= uint32_t(value[i]) << (8 * i);
    return row;
}

}  // namespace

IndexRegister::IndexRegister(Device& device, Type type, uint32_t number, const std::vector<TagName>& window)
    : device_(device), type_(type), number_(number), window_(window)
{
    // Device::Set pads the empty value to the type's length, so the register reads as zeros,
    // matching selected_ of 0.
    device_.Set(type_, number_, Bytes());
    // Runs on the logger's thread with its lock held, after the write landed.
    device_.OnWrite(type_, number_, [this](Device&, const Bytes& value) { Select(RowOf(value)); });
}

IndexRegister::~IndexRegister()
{
    // The hook captures `this`, so it has to be removed before the object goes away.
    device_.OnWrite(type_, number_, nullptr);
}

bool IndexRegister::InWindow(Type type, uint32_t number) const
{
    for (const TagName& tag : window_) {
        if (tag.type == type && tag.number == number)
            return true;
    }
    return false;
}

void IndexRegister::Select(uint32_t row)
{
    // operator[] creates the entry for a row that has none; clearing it first means tags that are
    // absent now stay absent when this row comes back.
    Values& saved = rows_[selected_];
    saved.clear();
    for (const TagName& tag : window_) {
        if (device_.Has(tag.type, tag.number))
            saved[{uint8_t(tag.type), tag.number}] = device_.Get(tag.type, tag.number);
    }
    // The row is copied and then erased because the selected row must live only in the device. A
    // row that was never set yields an empty map, so every window tag becomes absent. Reselecting
    // the current row saves and then restores the same values, leaving the window unchanged.
    Values shown = rows_[row];
    rows_.erase(row);
    for (const TagName& tag : window_) {
        auto found = shown.find({uint8_t(tag.type), tag.number});
        if (found == shown.end())
            device_.Remove(tag.type, tag.number);
        else
            device_.Set(tag.type, tag.number, found->second);
    }
    selected_ = row;
}

void IndexRegister::SetRow(uint32_t row, Type type, uint32_t number, const Bytes& value)
{
    if (!InWindow(type, number))
        throw std::invalid_argument("not a tag of the index register's window");
    Bytes sized = value;
    // A non-empty value is padded with zeros or cut to the type's length, so a 2-byte integer
    // becomes 4 bytes; an empty one stays empty and means absent.
    if (!sized.empty())
        sized.resize(LengthOf(type));
    device_.Atomically([&] {
        // The selected row's values live in the device, so they are changed there; other rows are
        // changed in rows_.
        if (row == selected_ && sized.empty())
            device_.Remove(type, number);
        else if (row == selected_)
            device_.Set(type, number, sized);
        else if (sized.empty())
            rows_[row].erase({uint8_t(type), number});
        else
            rows_[row][{uint8_t(type), number}] = sized;
    });
}

Bytes IndexRegister::Row(uint32_t row, Type type, uint32_t number) const
{
    Bytes value;
    device_.Atomically([&] {
        // For the selected row the device holds the value, and Get gives an empty value when the
        // tag is absent.
        if (row == selected_) {
            value = device_.Get(type, number);
            return;
        }
        auto values = rows_.find(row);
        if (values == rows_.end())
            return;
        auto found = values->second.find({uint8_t(type), number});
        if (found != values->second.end())
            value = found->second;
    });
    return value;
}

uint32_t IndexRegister::Selected() const
{
    uint32_t row = 0;
    device_.Atomically([&] { row = selected_; });
    return row;
}

}  // namespace Sim
