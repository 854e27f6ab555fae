#include "database/firebird/LiveAttachments.h"

#include <map>
#include <mutex>

namespace Vaultra {
namespace Fb {
namespace LiveAttachments {

namespace {

std::mutex& Mutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<isc_db_handle, const std::atomic<int>*>& Handles()
{
    static std::map<isc_db_handle, const std::atomic<int>*> handles;
    return handles;
}

}  // namespace

void Add(isc_db_handle handle, const std::atomic<int>* calls)
{
    std::lock_guard<std::mutex> lock(Mutex());
    Handles()[handle] = calls;
}

void Remove(isc_db_handle handle, const std::function<void()>& detach)
{
    std::lock_guard<std::mutex> lock(Mutex());
    Handles().erase(handle);
    detach();
}

int CancelAll()
{
    std::lock_guard<std::mutex> lock(Mutex());
    int asked = 0;
    for (const auto& live : Handles()) {
        if (live.second->load() == 0)
            continue;
        isc_db_handle handle = live.first;
        ISC_STATUS_ARRAY status;
        if (fb_cancel_operation(status, &handle, fb_cancel_raise) == 0)
            ++asked;
    }
    return asked;
}

}  // namespace LiveAttachments
}  // namespace Fb
}  // namespace Vaultra
