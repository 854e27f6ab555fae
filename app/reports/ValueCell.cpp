#include "app/reports/ValueCell.h"

#include <cmath>

#include "app/reports/NumberText.h"
#include "app/reports/SourceTypes.h"

using VariableLibrary::KindBool;
using VariableLibrary::KindByte;
using VariableLibrary::KindDuration;
using VariableLibrary::KindFloat;
using VariableLibrary::KindInt;

ValueCell ValueCell::fromInteger(int32_t value, int kind)
{
    switch (kind) {
    case KindBool:
        return fromBool(value != 0);
    case KindByte:
        return fromByte(int8_t(value));
    case KindInt:
    case KindDuration:
        return fromInt(value);
    case KindFloat:
        return fromFloat(float(value));
    default:
        return ValueCell();
    }
}

double ValueCell::toReal(int kind) const
{
    switch (kind) {
    case KindBool:
        return firstByte() != 0 ? 1.0 : 0.0;
    case KindByte:
        return asByte();
    case KindInt:
    case KindDuration:
        return asInt();
    case KindFloat:
        return asFloat();
    default:
        return 0.0;
    }
}

// A duration is shown as such: only toReal and toInt read it.

bool ValueCell::toBool(int kind) const
{
    return kind != KindDuration && toReal(kind) > 0.0;
}

int8_t ValueCell::toByte(int kind) const
{
    if (kind == KindDuration)
        return 0;
    // The low 8 bits of the value truncated toward zero, exact for any finite
    // real.
    double whole = std::trunc(toReal(kind));
    return std::isfinite(whole) ? int8_t(int(std::fmod(whole, 256.0))) : 0;
}

int32_t ValueCell::toInt(int kind) const
{
    return ReportText::TruncateToInt(toReal(kind));
}

float ValueCell::toFloat(int kind) const
{
    return kind == KindDuration ? 0.0f : float(toReal(kind));
}

ValueCell ValueCell::plus(const ValueCell& other, int kind) const
{
    switch (kind) {
    case KindByte:
        return fromByte(int8_t(uint8_t(asByte()) + uint8_t(other.asByte())));
    case KindInt:
    case KindDuration:
        return fromInt(int32_t(uint32_t(asInt()) + uint32_t(other.asInt())));
    case KindFloat:
        return fromFloat(asFloat() + other.asFloat());
    default:
        return other;
    }
}
