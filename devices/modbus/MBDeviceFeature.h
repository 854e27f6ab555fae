#pragma once
// What every feature of a Modbus device holds: the device (kept alive by the
// feature) and the device's master. Each operation holds the device lock for
// its whole run.

#include <mutex>

#include "common/InterfacePtr.h"
#include "devices/IModBusLowLevel.h"
#include "devices/modbus/MBDeviceImpl.h"

namespace Linkora {

class MBDeviceFeature {
protected:
    explicit MBDeviceFeature(MBDeviceImpl* device) : device_(device), impl_(device), master_(device->Master()) {}

    std::unique_lock<std::recursive_mutex> LockDevice() { return std::unique_lock<std::recursive_mutex>(impl_->Mutex()); }
    IModBusLowLevel* Master() { return master_.Get(); }
    uint8_t Unit() { return uint8_t(device_->GetModBusAddress() & 0xFF); }
    // Channel 0, or 1 for any other value.
    static int Channel(int channel) { return channel == 0 ? 0 : 1; }

    // Single values under the lock; 0 (or the preset) when the read fails.
    template <class T>
    T Read(int (IModBusLowLevel::*read)(uint8_t, uint16_t, T*), uint16_t address, int* status = nullptr)
    {
        auto lock = LockDevice();
        T value = 0;
        int result = master_ ? (master_.Get()->*read)(Unit(), address, &value) : -1;
        if (status)
            *status = result;
        return result >= 0 ? value : T(0);
    }

private:
    Common::InterfacePtr<IDevice> device_;
    MBDeviceImpl* impl_;
    Common::InterfacePtr<IModBusLowLevel> master_;
};

}  // namespace Linkora
