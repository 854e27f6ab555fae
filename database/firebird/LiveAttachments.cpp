#include "database/firebird/LiveAttachments.h"

#include <set>

namespace Vaultra {
namespace Fb {

namespace {

std::mutex& Mutex()
{
    static std::mutex mutex;
    return mutex;
}

std::set<CancellableCalls*>& Live()
{
    static std::set<CancellableCalls*> live;
    return live;
}

}  // namespace

CancellableCalls::CancellableCalls()
{
    std::lock_guard<std::mutex> lock(Mutex());
    Live().insert(this);
}

CancellableCalls::~CancellableCalls()
{
    std::lock_guard<std::mutex> lock(Mutex());
    Live().erase(this);
}

void CancellableCalls::SetHandle(isc_db_handle handle)
{
    std::lock_guard<std::mutex> lock(mutex_);
    handle_ = handle;
}

void CancellableCalls::Begin()
{
    std::lock_guard<std::mutex> lock(mutex_);
    ++calls_;
}

void CancellableCalls::End()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (--calls_ > 0 || !raised_)
        return;
    raised_ = false;
    if (!handle_)
        return;
    // Disabling drops a cancel the engine still holds.
    ISC_STATUS_ARRAY status;
    fb_cancel_operation(status, &handle_, fb_cancel_disable);
    fb_cancel_operation(status, &handle_, fb_cancel_enable);
}

bool CancellableCalls::Cancel()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (calls_ == 0 || !handle_)
        return false;
    ISC_STATUS_ARRAY status;
    if (fb_cancel_operation(status, &handle_, fb_cancel_raise) != 0)
        return false;
    raised_ = true;
    return true;
}

namespace LiveAttachments {

int CancelAll()
{
    std::lock_guard<std::mutex> lock(Mutex());
    int asked = 0;
    for (CancellableCalls* calls : Live())
        if (calls->Cancel())
            ++asked;
    return asked;
}

}  // namespace LiveAttachments
}  // namespace Fb
}  // namespace Vaultra
