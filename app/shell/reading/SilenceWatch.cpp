#include "app/shell/reading/SilenceWatch.h"

#include "devices/StreamFactory.h"

namespace {

// The longest exchange of a read: a 64-byte piece of a frame with its
// header and checksum.
const unsigned kLongestReplyBytes = 80;

}  // namespace

void SilenceWatch::begin(Clock::time_point now)
{
    longest_ = 0;
    last_ = ticks(now);
}

void SilenceWatch::sign(Clock::time_point now)
{
    const int64_t at = ticks(now);
    const int64_t gap = at - last_.exchange(at);
    if (gap > longest_)
        longest_ = gap;
}

bool SilenceWatch::silent(Clock::time_point now) const
{
    const int64_t limit = Clock::duration(attemptLimit()).count() + longest_.load();
    return ticks(now) - last_.load() > limit;
}

SilenceWatch::Clock::duration SilenceWatch::attemptLimit()
{
    unsigned constantMs = 0;
    unsigned perByteMs = 0;
    Linkora::StreamFactory::GetTimeouts(constantMs, perByteMs);
    return std::chrono::milliseconds(constantMs + perByteMs * kLongestReplyBytes);
}
