#include "database/remote/common/InstanceLock.h"

#include "database/remote/common/CallsInFlight.h"

namespace Vaultra {
namespace Remote {

bool InstanceLock::LockForCall(Common::Tracing::TracingObjectImpl* tracer)
{
    if (Lock(true))
        return true;
    Common::Tracing::Trace(tracer, Common::Tracing::TraceError, "Запрос к сервису прерван");
    return false;
}

void InstanceLock::lock()
{
    Lock(false);
}

// The calls' lock guards the owner, so that the wait for it also ends with a
// cancel.
bool InstanceLock::Lock(bool cancellable)
{
    const std::thread::id self = std::this_thread::get_id();
    return CallInFlight::WaitUntil(
        [this, self] {
            if (depth_ != 0 && owner_ != self)
                return false;
            owner_ = self;
            ++depth_;
            return true;
        },
        cancellable);
}

void InstanceLock::unlock()
{
    CallInFlight::Change([this] {
        if (--depth_ == 0)
            owner_ = std::thread::id();
    });
}

}  // namespace Remote
}  // namespace Vaultra
