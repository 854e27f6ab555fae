/*
 * Serves the device's clock interface through the shared DeviceFeature base; the last-status query
 * reads the device's request status while holding the device lock.
 */
#pragma once

#include "devices/IDeviceClock.h"
#include "devices/logger/DeviceFeature.h"

namespace Linkora {

class DeviceClockImpl : public virtual Common::RefImpl, public virtual IDeviceClock, private DeviceFeature {
public:
    explicit DeviceClockImpl(DeviceImpl* device) : DeviceFeature(device) {}

    void SetTime(const CommonData::DateTime* time) override;
    void GetTime(CommonData::DateTime* time) override;
    bool GetClockFlag() override;
    int GetLastStatus() override { return LastStatus(); }
    uint8_t GetClockCode() override;
};

}  // namespace Linkora
