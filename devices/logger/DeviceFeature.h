#pragma once
// What every feature of a tag-protocol device holds: the device (kept alive by
// the feature) and the device's shared tag-protocol object. Each operation
// holds the device lock for its whole run and caches nothing.

#include <mutex>
#include <utility>

#include "common/InterfacePtr.h"
#include "devices/ILowLevelTag.h"
#include "devices/logger/DeviceImpl.h"
#include "devices/tag/TagRequests.h"

namespace Linkora {

class DeviceFeature {
protected:
    explicit DeviceFeature(DeviceImpl* device) : device_(device), impl_(device), tag_(device->Tag()) {}

    IDevice* Device() const { return device_.Get(); }
    // The device's tag protocol, for what the interface does not offer (its
    // retry count); under the device lock.
    LowLevelTagImpl* Protocol() const { return impl_->Tag(); }
    std::unique_lock<std::recursive_mutex> LockDevice() { return std::unique_lock<std::recursive_mutex>(impl_->Mutex()); }
    // Requests at the device's address; hold the device lock while using them.
    TagRequests Requests() { return TagRequests(tag_.Get(), device_->GetAddress()); }
    // A single request under the device lock: `Locked()->IntOr(6, 0)` holds
    // the lock to the end of the statement.
    class LockedRequests {
    public:
        LockedRequests(std::unique_lock<std::recursive_mutex> lock, TagRequests requests)
            : lock_(std::move(lock)), requests_(requests)
        {
        }
        TagRequests* operator->() { return &requests_; }

    private:
        std::unique_lock<std::recursive_mutex> lock_;
        TagRequests requests_;
    };
    LockedRequests Locked() { return LockedRequests(LockDevice(), Requests()); }
    int LastStatus()
    {
        auto lock = LockDevice();
        return Requests().Status();
    }

private:
    Common::InterfacePtr<IDevice> device_;
    DeviceImpl* impl_;
    Common::InterfacePtr<ILowLevelTag> tag_;
};

}  // namespace Linkora
