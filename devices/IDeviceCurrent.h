#pragma once
// The current-values block of a logger: three measured reals (15 to 17), three
// real settings (12 to 14), bit 3 switched on and off, and byte 13. Shaped for
// channels, it has exactly one: channel arguments are not used. Getters give 0
// (false; GetByte13 -1) when the read fails or the tag is absent; writes
// report nothing (see GetLastStatus).

#include "devices/DeviceOption.h"
#include "devices/LinkoraApi.h"

namespace Linkora {

class LINKORA_API IDeviceCurrent : public virtual Common::IRef, public virtual IDeviceOption {
public:
    // 1, without asking the device.
    virtual int GetChannelCount() = 0;
    virtual void SetBit3(int channel) = 0;
    virtual void ClearBit3(int channel) = 0;
    virtual bool GetBit3(int channel) = 0;
    virtual float GetFloat15(int channel) = 0;
    virtual float GetFloat16(int channel) = 0;
    virtual float GetFloat17(int channel) = 0;
    virtual float GetFloat12(int channel) = 0;
    virtual float GetFloat13(int channel) = 0;
    virtual float GetFloat14(int channel) = 0;
    virtual void SetFloat12(int channel, float value) = 0;
    virtual void SetFloat13(int channel, float value) = 0;
    virtual void SetFloat14(int channel, float value) = 0;
    // Writes the low 8 bits; only positive values are written.
    virtual void SetByte13(int value) = 0;
    // Taken as signed (255 is -1).
    virtual int GetByte13() = 0;
    virtual unsigned char GetLastStatus() = 0;

protected:
    ~IDeviceCurrent() = default;
};

}  // namespace Linkora
