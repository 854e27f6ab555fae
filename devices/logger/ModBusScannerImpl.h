/*
 * Declares the scanner feature of a logger device. Its fixed-tag getters and setters forward to
 * four private helpers, which take the device lock and go through the device's tag requests. The
 * sensor window transfers are declared here and defined in ModBusScannerImpl.cpp.
 */
#pragma once
// The logger's Modbus scanner: sensor entries selected by integer tag 18 and
// moved through a window of tags; byte tag 14 tells the logger whether the
// window is about to be read (0) or was written (1).

#include "devices/IModBusScanner.h"
#include "devices/logger/DeviceFeature.h"

namespace Linkora {

// Inherits DeviceFeature privately, so the lock and request helpers stay internal and only the
// IModBusScanner interface is public.
class ModBusScannerImpl : public virtual Common::RefImpl, public virtual IModBusScanner, private DeviceFeature {
public:
    explicit ModBusScannerImpl(DeviceImpl* device) : DeviceFeature(device) {}

    // Tag numbers are used as given, and one number can name both an int and a byte tag, as 17 and
    // 18 do here.
    uint8_t GetByteTag19() override { return ReadByte(19); }
    int GetIntTag16() override { return ReadInt(16); }
    int GetIntTag17() override { return ReadInt(17); }
    void SetIntTag17(int value) override { WriteInt(17, value); }
    bool GetSensor(int index, MBSensorInfo& sensor) override;
    bool SetSensor(int index, const MBSensorInfo& sensor) override;
    int GetIntTag22() override { return ReadInt(22); }
    void SetIntTag22(int value) override { WriteInt(22, value); }
    int GetIntTag23() override { return ReadInt(23); }
    void SetIntTag23(int value) override { WriteInt(23, value); }
    int GetIntTag24() override { return ReadInt(24); }
    void SetIntTag24(int value) override { WriteInt(24, value); }
    int GetIntTag25() override { return ReadInt(25); }
    void SetIntTag25(int value) override { WriteInt(25, value); }
    int GetIntTag26() override { return ReadInt(26); }
    void SetIntTag26(int value) override { WriteInt(26, value); }
    uint8_t GetByteTag17() override { return ReadByte(17); }
    void SetByteTag17(uint8_t value) override { WriteByte(17, value); }
    uint8_t GetByteTag18() override { return ReadByte(18); }
    void SetByteTag18(uint8_t value) override { WriteByte(18, value); }
    // Answers 0 without asking the device and without taking the lock.
    int GetReservedInt() override { return 0; }

private:
    int ReadInt(uint32_t tag);
    uint8_t ReadByte(uint32_t tag);
    void WriteInt(uint32_t tag, int value);
    void WriteByte(uint32_t tag, uint8_t value);
};

}  // namespace Linkora
