/*
 * Declares the refueller feature of a logger device, whose accessors are each bound to a fixed tag
 * number and go through DeviceFeature's locked requests. The value after the tag number in each
 * ...Or read is what is returned when the read yields nothing.
 */
#pragma once

#include "devices/IDeviceRefueller.h"
#include "devices/logger/DeviceFeature.h"

namespace Linkora {

class DeviceRefuellerImpl : public virtual Common::RefImpl, public virtual IDeviceRefueller, private DeviceFeature {
public:
    explicit DeviceRefuellerImpl(DeviceImpl* device) : DeviceFeature(device) {}

    // The device holds these as integers, so a value read back is always whole: SetInt51(180.0f)
    // stores 180, and GetInt51 then returns 180.0f.
    float GetInt50() override { return RealOf(50); }
    void SetInt50(float value) override { SetReal(50, value); }
    float GetInt51() override { return RealOf(51); }
    void SetInt51(float value) override { SetReal(51, value); }
    float GetInt52() override { return RealOf(52); }
    void SetInt52(float value) override { SetReal(52, value); }
    void SetInt53(int value) override { Locked()->WriteInt(53, value); }
    int GetInt53() override { return Locked()->IntOr(53, 0); }
    void SetFloat21(float value) override { Locked()->WriteFloat(21, value); }
    float GetFloat21() override { return Locked()->FloatOr(21, 0.0f); }
    void SetInt59(int value) override { Locked()->WriteInt(59, value); }
    int GetInt59() override { return Locked()->IntOr(59, 0); }
    int GetInt54() override { return Locked()->IntOr(54, 0); }
    int GetInt55() override { return Locked()->IntOr(55, 0); }
    // Unlike its neighbours, integer 56 falls back to -1, so a failed read differs from a stored
    // 0.
    int GetInt56() override { return Locked()->IntOr(56, -1); }
    int GetInt58() override { return Locked()->IntOr(58, 0); }
    int GetInt57() override { return Locked()->IntOr(57, 0); }
    void ResetChannel(int channel) override;
    // Only the low 8 bits of the status survive the narrowing.
    unsigned char GetLastStatus() override { return static_cast<unsigned char>(LastStatus()); }

private:
    // Integers 50 to 52 exchanged as reals, unscaled.
    float RealOf(uint32_t number);
    void SetReal(uint32_t number, float value);
};

}  // namespace Linkora
