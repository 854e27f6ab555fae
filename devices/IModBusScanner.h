#pragma once
// The Modbus sensor scanner of a logger (option optModBusScanner), configured
// over the logger's own tags: a table of sensor entries reached through a
// window of tags selected by index, and single settings. The values are moved
// as they are, without meaning given to them.

#include <cstdint>
#include <string>

#include "devices/DeviceOption.h"
#include "devices/LinkoraApi.h"

namespace Linkora {

struct MBSensorInfo {
    int32_t int1 = 0;
    uint8_t byte1 = 0;
    int32_t int2 = 0;
    uint8_t byte2 = 0;
    int32_t int3 = 0;
    float real = 0;
    std::string text;  // at most 16 characters
};

class LINKORA_API IModBusScanner : public virtual Common::IRef, public virtual IDeviceOption {
public:
    // Getters give 0 when the read fails or the tag is absent.
    virtual uint8_t GetByteTag19() = 0;
    virtual int GetIntTag16() = 0;
    virtual int GetIntTag17() = 0;
    virtual void SetIntTag17(int value) = 0;
    // Whether every request of the exchange succeeded; fields whose read
    // failed are 0 (the text empty).
    virtual bool GetSensor(int index, MBSensorInfo& sensor) = 0;
    // Whether every request succeeded; a longer text is cut to 16 characters.
    virtual bool SetSensor(int index, const MBSensorInfo& sensor) = 0;
    virtual int GetIntTag22() = 0;
    virtual void SetIntTag22(int value) = 0;
    virtual int GetIntTag23() = 0;
    virtual void SetIntTag23(int value) = 0;
    virtual int GetIntTag24() = 0;
    virtual void SetIntTag24(int value) = 0;
    virtual int GetIntTag25() = 0;
    virtual void SetIntTag25(int value) = 0;
    virtual int GetIntTag26() = 0;
    virtual void SetIntTag26(int value) = 0;
    virtual uint8_t GetByteTag17() = 0;
    virtual void SetByteTag17(uint8_t value) = 0;
    virtual uint8_t GetByteTag18() = 0;
    virtual void SetByteTag18(uint8_t value) = 0;
    virtual int GetReservedInt() = 0;

protected:
    ~IModBusScanner() = default;  // destroyed through Release only
};

}  // namespace Linkora
