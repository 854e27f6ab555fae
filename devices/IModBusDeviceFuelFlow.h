#pragma once
// The two-channel fuel-flow meter of a Modbus device (option optFlowmeter of
// a Modbus device). Any channel other than 0 is channel 1.

#include <cstdint>

#include "devices/DeviceOption.h"
#include "devices/LinkoraApi.h"

namespace Linkora {

// Up to 10 point pairs (x[i], y[i]).
struct MBFlowTable {
    int32_t count = 0;
    float x[10] = {};
    float y[10] = {};
};

// 183 values stored on the device in this order.
struct MBFlowCurve {
    int16_t a[61] = {};
    int16_t b[61] = {};
    int16_t c[61] = {};
};

class LINKORA_API IModBusDeviceFuelFlow : public virtual Common::IRef, public virtual IDeviceOption {
public:
    // 2, asking nothing.
    virtual int GetChannelCount() = 0;
    // Getters without a result give 0 when the read fails.
    virtual int GetChannelValue1(int channel) = 0;
    virtual int GetChannelValue3(int channel) = 0;
    virtual float GetChannelFloat(int channel) = 0;
    virtual void SetChannelFloat(int channel, float value) = 0;
    // Whether the read succeeded; `value` gets 0 when it failed.
    virtual bool GetChannelInt(int channel, int* value) = 0;
    virtual bool SetChannelInt(int channel, int value) = 0;
    virtual int GetDeviceValue1() = 0;
    virtual int GetDeviceValue2() = 0;
    virtual int GetDeviceValue3() = 0;
    // Counts are clamped to 0..10, passed in or read.
    virtual bool WriteChannelTable(int channel, const MBFlowTable& table) = 0;
    virtual bool WriteChannelCurve(int channel, const MBFlowCurve& curve) = 0;
    virtual bool ReadChannelTable(int channel, MBFlowTable& table) = 0;
    virtual bool ReadChannelCurve(int channel, MBFlowCurve& curve) = 0;
    // Whether the read succeeded; `value` gets 0 when it failed.
    virtual bool GetChannelValue2(int channel, int* value) = 0;
    virtual int GetChannelMode(int channel) = 0;
    // Writes the mode and sets (mode 3: clears) the channel's flag; the flags
    // are not written back when they could not be read.
    virtual void SetChannelMode(int channel, int mode) = 0;
    virtual float GetReservedFloat() = 0;
    virtual void SetReservedA(int) = 0;
    virtual void SetReservedB(int) = 0;
    virtual int GetReservedIntA() = 0;
    virtual void SendCommand3() = 0;
    virtual int GetReservedIntB() = 0;

protected:
    ~IModBusDeviceFuelFlow() = default;  // destroyed through Release only
};

}  // namespace Linkora
