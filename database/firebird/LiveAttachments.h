#pragma once
// The process's Firebird attachments, so that another thread can cancel the
// calls they are in without the locks of their owners (the owner holds its
// lock for the whole call it is blocked in).

#include <ibase.h>

#include <mutex>

namespace Vaultra {
namespace Fb {

// The calls of one attachment that a cancel may end, known to CancelAll for
// exactly the object's lifetime. The engine keeps a cancel that came as a
// call was ending, or that the call never looked at (a commit), and fails the
// attachment's next call with it, however much later: so a cancel is raised
// only under the lock the call's end takes, and the end clears one raised
// during the call.
class CancellableCalls {
public:
    CancellableCalls();
    ~CancellableCalls();
    CancellableCalls(const CancellableCalls&) = delete;
    CancellableCalls& operator=(const CancellableCalls&) = delete;

    // The attachment's handle; 0 while it has none or is being detached.
    void SetHandle(isc_db_handle handle);
    // Around each call a cancel may end.
    void Begin();
    void End();
    // Asks the engine to cancel the call running now; false when none runs.
    bool Cancel();

private:
    std::mutex mutex_;
    isc_db_handle handle_ = 0;
    int calls_ = 0;
    bool raised_ = false;  // during the calls running now
};

namespace LiveAttachments {

// Asks the engine to cancel the call that each attachment is in now; one
// that is in none is left alone. Returns how many were asked.
int CancelAll();

}  // namespace LiveAttachments
}  // namespace Fb
}  // namespace Vaultra
