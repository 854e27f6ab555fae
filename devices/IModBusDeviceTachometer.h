#pragma once
// The two-channel tachometer of a Modbus device (option optTachometer of a
// Modbus device). Any channel other than 0 is channel 1; getters give 0 when
// the read fails.

#include "devices/DeviceOption.h"
#include "devices/LinkoraApi.h"

namespace Linkora {

class LINKORA_API IModBusDeviceTachometer : public virtual Common::IRef, public virtual IDeviceOption {
public:
    virtual void SetChannelWord1(int channel, int value) = 0;
    virtual int GetChannelWord1(int channel) = 0;
    virtual void SetChannelWord2(int channel, int value) = 0;
    virtual int GetChannelWord2(int channel) = 0;
    virtual void SetChannelFloat(int channel, float value) = 0;
    virtual float GetChannelFloat(int channel) = 0;
    virtual int GetChannelValue(int channel) = 0;
    virtual int GetChannelInputWord(int channel) = 0;
    // 1 or 2 as read, otherwise 0 (one register for both channels).
    virtual int GetSharedState(int channel) = 0;

protected:
    ~IModBusDeviceTachometer() = default;  // destroyed through Release only
};

}  // namespace Linkora
