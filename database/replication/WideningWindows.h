#pragma once
// Where to look for the latest records that a database holds of one part of
// a table (one engine of table Diesel, say) when only the whole table's time
// range is known: windows that end at the table's latest time and begin ever
// earlier. The first begins at that very second, then at the start of its
// day, month and year, then 1, 2, 4, ... years before; the last is open.
// Usually every part ends with the table, so the first window finds it.

#include "common/CommonData.h"

namespace Vaultra {
namespace Replication {

class WideningWindows {
public:
    // The table's earliest and latest times: no window reaches before the
    // earliest, since nothing is stored there.
    WideningWindows(const CommonData::DateTime& earliest, const CommonData::DateTime& latest)
        : earliest_(earliest), latest_(latest)
    {
    }

    // The next window's begin, null for the last, open window; false once
    // every window was given.
    bool Next(const CommonData::DateTime*& begin);

private:
    CommonData::DateTime earliest_;
    CommonData::DateTime latest_;
    CommonData::DateTime begin_;
    int step_ = 0;
    bool done_ = false;
};

}  // namespace Replication
}  // namespace Vaultra
