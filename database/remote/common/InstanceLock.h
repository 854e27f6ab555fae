#pragma once
// A remote instance's lock. Recursive, as its operations call each other; the
// thread that starts the caller's transaction holds it until it ends the
// transaction, so that no other thread's call joins it. A call that waits
// for it meanwhile (for as long as that thread keeps its transaction) is
// reached by a cancel (CallsInFlight.h): it fails without the lock, and the
// holder goes on undisturbed.

#include <thread>

#include "common/Tracing.h"

namespace Vaultra {
namespace Remote {

class InstanceLock {
public:
    // For the call under way on this thread: false, traced for `tracer`, when
    // it is cancelled before the lock is had.
    bool LockForCall(Common::Tracing::TracingObjectImpl* tracer);
    // For the instance's own state outside a call: waits as long as it takes.
    void lock();
    void unlock();

    // Held by a call for its scope, when it could be had.
    class ForCall {
    public:
        ForCall(InstanceLock& lock, Common::Tracing::TracingObjectImpl* tracer)
            : lock_(lock), held_(lock.LockForCall(tracer))
        {
        }
        ~ForCall()
        {
            if (held_)
                lock_.unlock();
        }
        ForCall(const ForCall&) = delete;
        ForCall& operator=(const ForCall&) = delete;
        explicit operator bool() const { return held_; }

    private:
        InstanceLock& lock_;
        bool held_;
    };

private:
    bool Lock(bool cancellable);

    // Both only with the calls' lock held.
    std::thread::id owner_;
    unsigned depth_ = 0;
};

}  // namespace Remote
}  // namespace Vaultra
