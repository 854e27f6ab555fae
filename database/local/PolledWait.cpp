/*
 * A polling wait: PollUntil asks `look` in a loop, sleeping between asks, and returns the first of
 * three ends it meets: the look says yes, the thread's WaitStop is requested, or the deadline
 * fixed at entry passes.
 */
#include "database/local/PolledWait.h"

#include <algorithm>
#include <thread>

#include "database/WaitStop.h"

namespace Vaultra {

PolledWaitEnd PollUntil(const std::function<bool()>& look, std::chrono::milliseconds limit,
                        std::chrono::milliseconds interval)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + limit;
    for (;;) {
        // The look comes before the stop and the deadline, so a wait that is already over returns
        // Over even when the limit is 0 or a stop is pending.
        if (look())
            return PolledWaitEnd::Over;
        if (WaitStop::Requested())
            return PolledWaitEnd::Stopped;
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            return PolledWaitEnd::TimedOut;
        // The sleep never runs past the deadline: with interval 100 ms and 30 ms left it sleeps 30
        // ms, then the next pass asks once more and returns TimedOut if still not over.
        std::this_thread::sleep_for(std::min<Clock::duration>(interval, deadline - now));
    }
}

}  // namespace Vaultra
