#pragma once
// For the remote back-ends' tests of the cancel that ends a program: a call
// made on a thread of its own, cancelled once its request has reached the
// peer.

#include <chrono>
#include <functional>
#include <thread>

#include "database/CancelOperations.h"
#include "tests/support/BlockedThread.h"

namespace TestSupport {

// Whether `call` returns after the cancel, which comes once `arrived` says
// that the peer has the call's request (each waited for a minute at most).
inline bool ReturnsWhenCancelled(const std::function<void()>& call, const std::function<bool()>& arrived)
{
    WatchedCall watched(call);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!arrived() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Vaultra::CancelRemoteOperations();
    return watched.Returns([] {});
}

}  // namespace TestSupport
