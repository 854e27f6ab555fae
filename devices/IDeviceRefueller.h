#pragma once
// A refueller's block of tags (integers 50 to 59, real 21) and its channel
// reset. Integers 50 to 52 travel unscaled here (the fuel-flow feature keeps 50
// and 52 in thousandths). Getters give 0 (GetInt56 -1) when the read fails or
// the tag is absent; writes report nothing (see GetLastStatus).

#include "devices/DeviceOption.h"
#include "devices/LinkoraApi.h"

namespace Linkora {

class LINKORA_API IDeviceRefueller : public virtual Common::IRef, public virtual IDeviceOption {
public:
    // Written toward zero, held within int.
    virtual float GetInt50() = 0;
    virtual void SetInt50(float value) = 0;
    virtual float GetInt51() = 0;
    virtual void SetInt51(float value) = 0;
    virtual float GetInt52() = 0;
    virtual void SetInt52(float value) = 0;
    virtual void SetInt53(int value) = 0;
    virtual int GetInt53() = 0;
    virtual void SetFloat21(float value) = 0;
    virtual float GetFloat21() = 0;
    virtual void SetInt59(int value) = 0;
    virtual int GetInt59() = 0;
    virtual int GetInt54() = 0;
    virtual int GetInt55() = 0;
    virtual int GetInt56() = 0;
    virtual int GetInt58() = 0;
    virtual int GetInt57() = 0;
    // Selector byte 9 := channel, then command byte 4 := 0.
    virtual void ResetChannel(int channel) = 0;
    virtual unsigned char GetLastStatus() = 0;

protected:
    ~IDeviceRefueller() = default;
};

}  // namespace Linkora
