#pragma once
// Keeps an embedded connect from waiting for ever in the engine for a lock
// that a process which ended left held in the engine's lock folder (see
// database/firebird/StaleLocks.h): looks for one before the engine is asked,
// and waits for it to go no longer than for the database's folder, and only
// until the calling thread's WaitStop holds true. It goes once every process
// that keeps its file open has ended.

#include <string>

#include "database/firebird/StaleLocks.h"

namespace Vaultra {

class StaleLockWait {
public:
    enum class Outcome {
        Clear,    // none, or none any more
        Stale,    // still there when the wait ended
        Stopped,  // the calling thread's WaitStop came first
    };

    explicit StaleLockWait(const std::string& lockFolder);

    Outcome Result() const { return outcome_; }
    // The lock last found.
    const Fb::StaleLock& Lock() const { return lock_; }

private:
    Outcome outcome_ = Outcome::Clear;
    Fb::StaleLock lock_;
};

}  // namespace Vaultra
