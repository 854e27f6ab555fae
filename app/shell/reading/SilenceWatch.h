#pragma once
// Tells a logger that still answers from one fallen silent, by the signs of
// life its read shows (its begin, each frame, the end of the read): silent
// once none came for longer than one attempt's time-out of the line beyond
// the longest gap seen between two of them so far. An answered attempt never
// waits out the time-out, so a silence that long means an attempt went
// unanswered. Signs come from the reading thread, the question from another.

#include <atomic>
#include <chrono>
#include <cstdint>

class SilenceWatch {
public:
    using Clock = std::chrono::steady_clock;

    // A new read: its pace is not known yet.
    void begin(Clock::time_point now = Clock::now());
    void sign(Clock::time_point now = Clock::now());
    bool silent(Clock::time_point now = Clock::now()) const;

    // How long one attempt may wait for its reply on the lines now.
    static Clock::duration attemptLimit();

private:
    static int64_t ticks(Clock::time_point at) { return at.time_since_epoch().count(); }

    std::atomic<int64_t> last_{0};
    std::atomic<int64_t> longest_{0};
};
