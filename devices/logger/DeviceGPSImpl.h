/*
 * Maps the GPS interface onto single float, int, bit and byte tag requests, each under the device
 * lock through Locked(). Every read has a fixed fallback of 0.0f, 0 or false.
 */
#pragma once

#include "devices/IDeviceGPS.h"
#include "devices/logger/DeviceFeature.h"

namespace Linkora {

class DeviceGPSImpl : public virtual Common::RefImpl, public virtual IDeviceGPS, private DeviceFeature {
public:
    explicit DeviceGPSImpl(DeviceImpl* device) : DeviceFeature(device) {}

    GPSPosition GetPosition() override;
    // Taking the recursive lock again inside GetPosition's hold is allowed, so these one-line
    // reads also serve it.
    float GetFloat0() override { return Locked()->FloatOr(0, 0.0f); }
    float GetFloat1() override { return Locked()->FloatOr(1, 0.0f); }
    int GetInt6() override { return Locked()->IntOr(6, 0); }
    float GetFloat2() override { return Locked()->FloatOr(2, 0.0f); }
    int GetFloat3AsInt() override;
    float GetFloat3() override { return Locked()->FloatOr(3, 0.0f); }
    bool GetBit7() override { return Locked()->BitOr(7, false); }
    bool GetBit8() override { return Locked()->BitOr(8, false); }
    int GetByte22() override { return Locked()->SignedByteOr(22, 0); }
    bool GetBit6() override { return Locked()->BitOr(6, false); }
    float GetFloat4() override { return Locked()->FloatOr(4, 0.0f); }
    void SetFloat4(float value) override { Locked()->WriteFloat(4, value); }
    void SetBit9(bool value) override { Locked()->WriteBit(9, value); }
    bool GetBit9() override { return Locked()->BitOr(9, false); }
    int GetByte24() override { return Locked()->SignedByteOr(24, 0); }
    // Writes the byte as unsigned, while GetByte24 reads it back through SignedByteOr.
    void SetByte24(unsigned char value) override { Locked()->WriteByte(24, value); }
    void SetInt30(int value) override { Locked()->WriteInt(30, value); }
    int GetInt30() override { return Locked()->IntOr(30, 0); }
};

}  // namespace Linkora
