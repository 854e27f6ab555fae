/*
 * Declares the single-channel fuel-level feature. Its inline reads are each one tag request under
 * the device lock through Locked(), with a fallback of 0 for tags 90 and 92 and -1 for tag 91.
 */
#pragma once

#include "devices/IDeviceFuelLevel.h"
#include "devices/logger/DeviceFeature.h"

namespace Linkora {

// One channel: the channel arguments are not used.
class DeviceFuelLevelImpl : public virtual Common::RefImpl, public virtual IDeviceFuelLevel, private DeviceFeature {
public:
    explicit DeviceFuelLevelImpl(DeviceImpl* device) : DeviceFeature(device) {}

    int GetChannelCount() override;
    void SetState(int channel, enFuelLevelState state) override;
    enFuelLevelState GetState(int channel) override;
    int GetInt90(int) override { return Locked()->IntOr(90, 0); }
    int GetInt92(int) override { return Locked()->IntOr(92, 0); }
    bool SetLevelTable(int channel, const LevelTable& table) override;
    bool GetLevelTable(int channel, LevelTable& table) override;
    void SetInt91(int value) override;
    // The fallback of -1 stays apart from the positive values, the only ones SetInt91 writes.
    int GetInt91() override { return Locked()->IntOr(91, -1); }
    void SelectChannel(int channel) override;
    unsigned char GetLastStatus() override { return static_cast<unsigned char>(LastStatus()); }
};

}  // namespace Linkora
