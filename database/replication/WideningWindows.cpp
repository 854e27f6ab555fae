#include "database/replication/WideningWindows.h"

#include <algorithm>

namespace Vaultra {
namespace Replication {

bool WideningWindows::Next(const CommonData::DateTime*& begin)
{
    if (done_)
        return false;
    CommonData::DateTime candidate = latest_;
    candidate.msecond = 0;
    if (step_ >= 1)
        candidate.hour = candidate.minute = candidate.second = 0;
    if (step_ >= 2)
        candidate.day = 1;
    if (step_ >= 3)
        candidate.month = 1;
    bool open = false;
    if (step_ >= 4) {
        // 2^14 years reach before any stored time.
        const int yearsBack = 1 << std::min(step_ - 4, 14);
        if (candidate.year <= yearsBack)
            open = true;
        else
            candidate.year = uint16_t(candidate.year - yearsBack);
    }
    ++step_;
    if (open || candidate <= earliest_) {
        done_ = true;
        begin = nullptr;
        return true;
    }
    begin_ = candidate;
    begin = &begin_;
    return true;
}

}  // namespace Replication
}  // namespace Vaultra
