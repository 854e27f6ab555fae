/*
 * Keeps the last kWindow attempt counts in a sliding window with their running sum.
 */
#include "devices/stream/CommQualityCounter.h"

#include <algorithm>

namespace Linkora {

void CommQualityCounter::AddSample(int attempts)
{
    std::lock_guard<std::mutex> lock(mutex_);
    sum_ += attempts;
    if (count_ < kWindow) {
        samples_[count_++] = attempts;
    } else {
        sum_ -= samples_[0];
        std::copy(samples_ + 1, samples_ + kWindow, samples_);
        samples_[kWindow - 1] = attempts;
    }
    // Twenty samples summing to 25 give 20 / 25 × 100 = 80 percent.
    quality_.store(sum_ != 0 ? float(double(count_) / double(sum_) * 100.0) : 0.0f);
}

}  // namespace Linkora
