#pragma once
// A stop for the library's waits on the calling thread: while a WaitStop
// lives, a wait that could last (an embedded connect waiting for another
// process to let go of its database's folder) gives up as soon as the flag
// holds true, and the operation fails as it would on any refusal.

#include <atomic>

#include "database/VaultraApi.h"

namespace Vaultra {

class VAULTRA_API WaitStop {
public:
    // `stop` must outlive this object. An inner WaitStop replaces the outer
    // one until it goes.
    explicit WaitStop(const std::atomic<bool>* stop);
    ~WaitStop();
    WaitStop(const WaitStop&) = delete;
    WaitStop& operator=(const WaitStop&) = delete;

    // Whether the calling thread's stop holds true; false without one.
    static bool Requested();

private:
    const std::atomic<bool>* outer_;
};

}  // namespace Vaultra
