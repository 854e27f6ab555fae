/*
 * Maps the current interface onto single tag requests at the device's address. Each inline
 * operation holds the device lock through Locked() for exactly one bit, float or byte request.
 * Each read passes a fixed fallback value, and the channel argument never changes the tag asked.
 */
#pragma once

#include "devices/IDeviceCurrent.h"
#include "devices/logger/DeviceFeature.h"

namespace Linkora {

// One channel: the channel arguments are not used.
class DeviceCurrentImpl : public virtual Common::RefImpl, public virtual IDeviceCurrent, private DeviceFeature {
public:
    explicit DeviceCurrentImpl(DeviceImpl* device) : DeviceFeature(device) {}

    // Fixed at 1 without asking the device, because every per-channel call here addresses the same
    // tags.
    int GetChannelCount() override { return 1; }
    void SetBit3(int) override { Locked()->WriteBit(3, true); }
    void ClearBit3(int) override { Locked()->WriteBit(3, false); }
    bool GetBit3(int) override { return Locked()->BitOr(3, false); }
    float GetFloat15(int) override { return Locked()->FloatOr(15, 0.0f); }
    float GetFloat16(int) override { return Locked()->FloatOr(16, 0.0f); }
    float GetFloat17(int) override { return Locked()->FloatOr(17, 0.0f); }
    float GetFloat12(int) override { return Locked()->FloatOr(12, 0.0f); }
    float GetFloat13(int) override { return Locked()->FloatOr(13, 0.0f); }
    float GetFloat14(int) override { return Locked()->FloatOr(14, 0.0f); }
    void SetFloat12(int, float value) override { Locked()->WriteFloat(12, value); }
    void SetFloat13(int, float value) override { Locked()->WriteFloat(13, value); }
    void SetFloat14(int, float value) override { Locked()->WriteFloat(14, value); }
    void SetByte13(int value) override;
    // Uses -1 as the fallback here, not the 0.0f of the float reads, because SetByte13 only ever
    // writes positive values.
    int GetByte13() override { return Locked()->SignedByteOr(13, -1); }
    // Narrows the int status to its low 8 bits for this interface.
    unsigned char GetLastStatus() override { return static_cast<unsigned char>(LastStatus()); }
};

}  // namespace Linkora
