#pragma once
// One lock per serial number: reads of one device run one after another (a
// second read started meanwhile would begin at the same stored position and
// store the same records again), reads of different devices side by side.

#include <map>
#include <mutex>

namespace ArchiverService {

class DeviceLocks {
public:
    std::unique_lock<std::mutex> Lock(int sn)
    {
        std::mutex* device = nullptr;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            device = &locks_[sn];
        }
        return std::unique_lock<std::mutex>(*device);
    }

private:
    std::mutex mutex_;
    std::map<int, std::mutex> locks_;  // entries stay, and a map's entries never move
};

}  // namespace ArchiverService
