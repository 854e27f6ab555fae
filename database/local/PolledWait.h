#pragma once
// A wait for what nobody announces (a lock another process may let go of):
// looked at again and again until it is over, the calling thread's WaitStop
// holds true, or the wait's limit has passed.

#include <chrono>
#include <functional>

namespace Vaultra {

enum class PolledWaitEnd {
    Over,     // the look said so
    Stopped,  // the calling thread's WaitStop came first
    TimedOut,
};

// `look` says whether the wait is over; it is asked at once, then `interval`
// after each answer.
PolledWaitEnd PollUntil(const std::function<bool()>& look, std::chrono::milliseconds limit,
                        std::chrono::milliseconds interval);

}  // namespace Vaultra
