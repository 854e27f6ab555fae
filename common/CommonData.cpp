#include "common/CommonData.h"

#include <tuple>

namespace CommonData {

namespace {

auto Key(const DateTime& t)
{
    return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

}  // namespace

bool operator<(const DateTime& a, const DateTime& b)
{
    return Key(a) < Key(b);
}

bool operator!=(const DateTime& a, const DateTime& b)
{
    return Key(a) != Key(b);
}

}  // namespace CommonData
