#pragma once
// Reals from callers become the integers the tags hold: toward zero, held
// within int, NaN giving 0, so no value makes the conversion undefined.

#include <climits>
#include <cmath>

namespace Linkora {

inline int TruncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value);
}

}  // namespace Linkora
