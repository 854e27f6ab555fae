#pragma once
// One logger on a serial line, known by its address (the object's serial
// number). A device and all its features share one tag-protocol object and one
// recursive lock per address.

#include <cstdint>

#include "common/Ref.h"
#include "devices/DeviceOption.h"
#include "devices/IDataStream.h"
#include "devices/LinkoraApi.h"

namespace Linkora {

class LINKORA_API IDevice : public virtual Common::IRef {
public:
    virtual unsigned GetAddress() = 0;
    virtual bool ReservedOperation(unsigned) = 0;
    virtual unsigned GetModBusAddress() = 0;
    // Information bytes (byte tags 0 to 3); 0 when unreadable.
    virtual uint8_t GetInfoByte0() = 0;
    virtual uint8_t GetInfoByte1() = 0;
    virtual uint8_t GetInfoByte2() = 0;
    virtual uint8_t GetInfoByte3() = 0;
    // Integer tag 0; 0 when unreadable.
    virtual int GetDeviceType() = 0;
    // Bit tag 4; true when absent or unreadable.
    virtual bool GetBatteryState() = 0;
    virtual bool ReadDevicePage16(void* buffer) = 0;
    virtual bool ReadDevicePage1024A(void* buffer) = 0;
    virtual bool ReadDevicePage512(void* buffer) = 0;
    virtual bool WriteDevicePage512(const void* buffer) = 0;
    virtual bool ReadDevicePage1024B(void* buffer) = 0;
    // Asks the device which features it has and sets the option mask; the
    // mask stays as it was when a tag could not be asked for.
    virtual void DetectCapabilities() = 0;
    // True when any bit of `mask` is in the option mask.
    virtual bool IsSupported(unsigned mask) = 0;
    // A new feature object for one supported DeviceOption bit, with no reference
    // taken; null for an unsupported bit, several bits, or a feature this
    // library does not offer.
    virtual IDeviceOption* GetOption(unsigned option) = 0;
    // Puts the device's features into their initial state.
    virtual bool InitializeDevice() = 0;
    virtual bool SendCommand4() = 0;
    virtual bool SendCommand5() = 0;
    // Status of the last tag request (TagStatus).
    virtual int GetLastStatus() = 0;
    virtual void SetStream(IDataStream* stream) = 0;
    virtual IDataStream* GetStream() = 0;

protected:
    ~IDevice() = default;  // destroyed through Release only
};

}  // namespace Linkora
