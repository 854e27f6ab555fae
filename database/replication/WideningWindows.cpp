/*
 * Each call gives the next, wider window begin. The begin is kept in the object, so the pointer
 * handed out stays valid until the next call.
 */
#include "database/replication/WideningWindows.h"

#include <algorithm>

namespace Vaultra {
namespace Replication {

bool WideningWindows::Next(const CommonData::DateTime*& begin)
{
    while (!done_) {
        // Step 0 keeps the latest second. Steps 1 to 3 zero the time, then the day, then the
        // month. Steps 4, 5 and 6 move January 1 back 1, 2 and 4 years.
        const int step = step_++;
        CommonData::DateTime candidate = latest_;
        candidate.msecond = 0;
        if (step >= 1)
            candidate.hour = candidate.minute = candidate.second = 0;
        if (step >= 2)
            candidate.day = 1;
        if (step >= 3)
            candidate.month = 1;
        bool open = false;
        if (step >= 4) {
            // 2^14 years reach before any stored time.
            const int yearsBack = 1 << std::min(step - 4, 14);
            // A year that would drop to 0 or below leaves only the open window.
            if (candidate.year <= yearsBack)
                open = true;
            else
                candidate.year = uint16_t(candidate.year - yearsBack);
        }
        if (open || candidate <= earliest_) {
            done_ = true;
            begin = nullptr;
            return true;
        }
        // A window no wider than the one before would find nothing new.
        if (step > 0 && candidate == begin_)
            continue;
        begin_ = candidate;
        begin = &begin_;
        return true;
    }
    return false;
}

}  // namespace Replication
}  // namespace Vaultra
