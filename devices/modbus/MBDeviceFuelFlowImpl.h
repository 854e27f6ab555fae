/*
 * Declares the fuel-flow feature: a two-channel interface whose methods are defined in
 * MBDeviceFuelFlowImpl.cpp, plus reserved members answered inline without a request. It reaches
 * the device only through the private MBDeviceFeature base.
 */
#pragma once
// The fuel-flow meter of a Modbus device. A channel's holding registers form
// one block of 229 at 1100 + 300 × channel.

#include "devices/IModBusDeviceFuelFlow.h"
#include "devices/modbus/MBDeviceFeature.h"

namespace Linkora {

class MBDeviceFuelFlowImpl : public virtual Common::RefImpl,
                             public virtual IModBusDeviceFuelFlow,
                             private MBDeviceFeature {
public:
    explicit MBDeviceFuelFlowImpl(MBDeviceImpl* device) : MBDeviceFeature(device) {}

    // Fixed at 2, matching Channel, which folds any argument into 0 or 1.
    int GetChannelCount() override { return 2; }
    int GetChannelValue1(int channel) override;
    int GetChannelValue3(int channel) override;
    float GetChannelFloat(int channel) override;
    void SetChannelFloat(int channel, float value) override;
    bool GetChannelInt(int channel, int* value) override;
    bool SetChannelInt(int channel, int value) override;
    int GetDeviceValue1() override;
    int GetDeviceValue2() override;
    int GetDeviceValue3() override;
    bool WriteChannelTable(int channel, const MBFlowTable& table) override;
    bool WriteChannelCurve(int channel, const MBFlowCurve& curve) override;
    bool ReadChannelTable(int channel, MBFlowTable& table) override;
    bool ReadChannelCurve(int channel, MBFlowCurve& curve) override;
    bool GetChannelValue2(int channel, int* value) override;
    int GetChannelMode(int channel) override;
    void SetChannelMode(int channel, int mode) override;
    float GetReservedFloat() override { return 0.0f; }
    // Takes and drops the device lock, so it waits for any request in progress but sends nothing.
    void SetReservedA(int) override { auto lock = LockDevice(); }
    void SetReservedB(int) override { auto lock = LockDevice(); }
    int GetReservedIntA() override { return 0; }
    void SendCommand3() override;
    int GetReservedIntB() override { return 0; }

private:
    // Reads a 32-bit input value and reports whether the master answered; value gets 0 on failure.
    bool ReadOutput(uint16_t address, int* value);
};

}  // namespace Linkora
