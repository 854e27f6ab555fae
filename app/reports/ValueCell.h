#pragma once
// The 4-byte value of a report variable's point or constant. What the bytes
// mean (bool byte, signed byte, 32-bit integer, 32-bit real) is the owner's
// value kind; the cell only stores them.

#include <cstdint>
#include <cstring>

struct ValueCell {
    uint8_t bytes[4] = {0, 0, 0, 0};

    static ValueCell fromBool(bool value) { return fromByte(value ? 1 : 0); }
    static ValueCell fromByte(int8_t value)
    {
        ValueCell cell;
        cell.bytes[0] = uint8_t(value);
        return cell;
    }
    static ValueCell fromInt(int32_t value)
    {
        ValueCell cell;
        std::memcpy(cell.bytes, &value, 4);
        return cell;
    }
    static ValueCell fromFloat(float value)
    {
        ValueCell cell;
        std::memcpy(cell.bytes, &value, 4);
        return cell;
    }

    uint8_t firstByte() const { return bytes[0]; }
    int8_t asByte() const { return int8_t(bytes[0]); }
    int32_t asInt() const
    {
        int32_t value;
        std::memcpy(&value, bytes, 4);
        return value;
    }
    float asFloat() const
    {
        float value;
        std::memcpy(&value, bytes, 4);
        return value;
    }
};
