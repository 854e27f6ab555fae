#pragma once
// The logger's real-time clock (integer tag 9, a packed time word).

#include <cstdint>

#include "common/CommonData.h"
#include "devices/DeviceOption.h"
#include "devices/LinkoraApi.h"

namespace Linkora {

class LINKORA_API IDeviceClock : public virtual Common::IRef, public virtual IDeviceOption {
public:
    // Writes the time, packed; reports nothing (see GetLastStatus).
    virtual void SetTime(const CommonData::DateTime* time) = 0;
    // Hour to year from the device (2000-00-00 0:00:00 when unreadable); the
    // millisecond stays as it was.
    virtual void GetTime(CommonData::DateTime* time) = 0;
    // Bit tag 5; false when unreadable.
    virtual bool GetClockFlag() = 0;
    virtual int GetLastStatus() = 0;
    // Byte tag 23; 0 when absent or unreadable.
    virtual uint8_t GetClockCode() = 0;

protected:
    ~IDeviceClock() = default;
};

}  // namespace Linkora
