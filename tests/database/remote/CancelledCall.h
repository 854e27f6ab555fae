#pragma once
// For the remote back-ends' tests of the cancel that ends a program: a call
// made on a thread of its own, cancelled once its request has reached the
// peer.

#include <functional>

#include "database/CancelOperations.h"
#include "tests/support/BlockedThread.h"

namespace TestSupport {

// Whether `call` returns after the cancel, which comes once `arrived` has
// waited until the peer has the call's request (and said so); each wait is
// guarded by a minute.
inline bool ReturnsWhenCancelled(const std::function<void()>& call, const std::function<bool()>& arrived)
{
    WatchedCall watched(call);
    const bool reached = arrived();
    Vaultra::CancelRemoteOperations();
    return watched.Returns([] {}) && reached;
}

}  // namespace TestSupport
