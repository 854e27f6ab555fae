#pragma once
// One lock per serial number: reads of one device run one after another (a
// second read started meanwhile would begin at the same stored position and
// store the same records again), reads of different devices side by side.

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>

namespace ArchiverService {

class DeviceLocks {
public:
    // Waits for the device's lock until it is had or `stop` holds true; the
    // lock returned owns nothing then. A read of the other thread may take
    // minutes, and a stop must not wait for it.
    std::unique_lock<std::timed_mutex> Lock(int sn, const std::atomic<bool>& stop)
    {
        std::timed_mutex* device = nullptr;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            device = &locks_[sn];
        }
        std::unique_lock<std::timed_mutex> lock(*device, std::defer_lock);
        while (!stop.load() && !lock.try_lock_for(kStopLookedAt)) {
        }
        return lock;
    }

private:
    static constexpr std::chrono::milliseconds kStopLookedAt{50};

    std::mutex mutex_;
    std::map<int, std::timed_mutex> locks_;  // entries stay, and a map's entries never move
};

}  // namespace ArchiverService
