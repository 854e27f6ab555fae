#pragma once
// The time filter of the remote record readers and of ClearTable.
//
// The services treat an unfiltered request as "every row of the table", so a
// single bound must not turn the filter off: the open side is filled with the
// edge of what the time word can hold.

#include "common/CommonData.h"

namespace Vaultra {
namespace Remote {

struct TimeFilter {
    bool use = false;
    CommonData::DateTime begin;  // all zero when unused
    CommonData::DateTime end;
};

// Both bounds null: no filter. Otherwise the bounds given, a missing begin as
// 2000-01-01 00:00:00 and a missing end as 2063-12-31 23:59:59.
TimeFilter MakeTimeFilter(const CommonData::DateTime* begin, const CommonData::DateTime* end);

}  // namespace Remote
}  // namespace Vaultra
