#pragma once
// The process's attached Firebird connections, so that another thread can
// cancel what they are doing in the engine without the locks of their owners
// (the owner holds its lock for the whole call it is blocked in).

#include <ibase.h>

#include <atomic>
#include <functional>

namespace Vaultra {
namespace Fb {
namespace LiveAttachments {

// `calls` counts the calls the attachment is in; it lives while the handle
// is known here.
void Add(isc_db_handle handle, const std::atomic<int>* calls);
// Runs `detach` (which ends `handle`) and forgets the handle as one step, so
// that no cancel reaches a handle already gone or given to another attachment.
void Remove(isc_db_handle handle, const std::function<void()>& detach);
// Asks the engine to cancel the call that each attachment is in now; one
// that is in none is left alone. Returns how many were asked.
int CancelAll();

}  // namespace LiveAttachments
}  // namespace Fb
}  // namespace Vaultra
