#pragma once
// The GPS receiver's current values as the logger holds them in tags, and four
// GPS settings (real 4, integer 30, bit 9, byte 24). Getters give 0 (false)
// when the read fails or the tag is absent; writes report nothing (see the
// device's GetLastStatus).

#include "devices/DeviceOption.h"
#include "devices/LinkoraApi.h"

namespace Linkora {

// The receiver's coordinate pair in the order of the logger's tags.
struct GPSPosition {
    float Value0;  // real tag 0
    float Value1;  // real tag 1
};

class LINKORA_API IDeviceGPS : public virtual Common::IRef, public virtual IDeviceOption {
public:
    // Reals 0 and 1 as one sample: no other request of this library reaches
    // the device between the two reads.
    virtual GPSPosition GetPosition() = 0;
    virtual float GetFloat0() = 0;
    virtual float GetFloat1() = 0;
    virtual int GetInt6() = 0;
    virtual float GetFloat2() = 0;
    // Real 3 toward zero, held within int.
    virtual int GetFloat3AsInt() = 0;
    virtual float GetFloat3() = 0;
    virtual bool GetBit7() = 0;
    virtual bool GetBit8() = 0;
    // Bytes 22 and 24 taken as signed (255 is -1).
    virtual int GetByte22() = 0;
    virtual bool GetBit6() = 0;
    virtual float GetFloat4() = 0;
    virtual void SetFloat4(float value) = 0;
    virtual void SetBit9(bool value) = 0;
    virtual bool GetBit9() = 0;
    virtual int GetByte24() = 0;
    virtual void SetByte24(unsigned char value) = 0;
    virtual void SetInt30(int value) = 0;
    virtual int GetInt30() = 0;

protected:
    ~IDeviceGPS() = default;
};

}  // namespace Linkora
