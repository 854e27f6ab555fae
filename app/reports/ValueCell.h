#pragma once
// The 4-byte value of a report variable's point or constant. What the bytes
// mean (bool byte, signed byte, 32-bit integer, 32-bit real, or signed
// seconds) is the owner's value kind (`VariableLibrary::ValueKind`); the cell
// stores the bytes and converts them by the kind it is told.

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

    // An integer as a value of `kind`: a bool is its truth, a byte its low 8
    // bits, a real the nearest float; zero bytes for an unknown kind.
    static ValueCell fromInteger(int32_t value, int kind);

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

    // The value read as `kind` and converted: a bool as 0 or 1, a byte
    // sign-extended, a real truncated toward zero for an integer. A duration
    // converts by toReal and toInt only; an unknown kind, and a duration asked
    // for as anything else, gives false, 0 or 0.0.
    double toReal(int kind) const;
    bool toBool(int kind) const;  // above zero
    int8_t toByte(int kind) const;  // the low 8 bits
    int32_t toInt(int kind) const;
    float toFloat(int kind) const;

    // This value plus `other`, both of `kind`: bytes and integers wrap, reals
    // are 32-bit, a bool is replaced by `other`.
    ValueCell plus(const ValueCell& other, int kind) const;
};
