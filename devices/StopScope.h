#pragma once
// A stop for the device work of one thread. All serial input and output runs
// on the caller's thread, so a stop asked for from elsewhere reaches every wait
// of that thread through it: while a StopScope lives, a request gives up once
// the flag holds true, after the attempt in progress, and no new request
// starts. Probes, journal reads and the series of requests of the features end
// with their requests.

#include <atomic>

#include "devices/LinkoraApi.h"

namespace Linkora {

class LINKORA_API StopScope {
public:
    // Null leaves the thread's stop as it is. The flag must outlive the scope.
    explicit StopScope(const std::atomic<bool>* stop);
    ~StopScope();
    StopScope(const StopScope&) = delete;
    StopScope& operator=(const StopScope&) = delete;

private:
    const std::atomic<bool>* previous_;
};

// Whether the calling thread was asked to stop.
LINKORA_API bool StopRequested();

}  // namespace Linkora
