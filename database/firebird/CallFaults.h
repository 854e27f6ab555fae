#pragma once
// A test seam of the client layer: counts the client calls made on one
// attachment (prepare, execute, fetch, transaction start and commit) and makes
// a chosen one fail, as a refusing server or a broken line would, so that a
// test can fail each call of an operation in turn. Unarmed, it only counts.

#include <atomic>

namespace Vaultra {
namespace Fb {

class CallFaults {
public:
    // The `call`-th call from now (1 for the next) fails; 0 fails none.
    void FailCall(long call)
    {
        calls_ = 0;
        failAt_ = call;
        failed_ = false;
    }
    // Whether the chosen call was reached and failed since FailCall.
    bool Failed() const { return failed_; }
    // Counts one call; throws Error when it is the chosen one.
    void Count(const char* what);

private:
    std::atomic<long> calls_{0};
    std::atomic<long> failAt_{0};
    std::atomic<bool> failed_{false};
};

}  // namespace Fb
}  // namespace Vaultra
