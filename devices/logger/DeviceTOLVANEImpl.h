/*
 * Declares the TOLVANE feature of a logger. Byte and integer settings are each bound to a fixed
 * tag number through DeviceFeature's locked requests. Indexed reads go through an index register.
 * The fuel-flow, fuel-level and current-values features are held from construction onward.
 */
#pragma once

#include "devices/IDeviceTOLVANE.h"
#include "devices/logger/DeviceFeature.h"

namespace Linkora {

class DeviceTOLVANEImpl : public virtual Common::RefImpl, public virtual IDeviceTOLVANE, private DeviceFeature {
public:
    // Takes the device's fuel-flow, fuel-level and current-values features,
    // in this order; they go in the reverse order, before the device.
    explicit DeviceTOLVANEImpl(DeviceImpl* device);

    // The getters read the byte as signed, with -1 on failure, while the setters take an unsigned
    // char.
    int GetByte12() override { return Locked()->SignedByteOr(12, -1); }
    void SetByte12(unsigned char value) override { Locked()->WriteByte(12, value); }
    void SetByte10(unsigned char value) override { Locked()->WriteByte(10, value); }
    int GetByte10() override { return Locked()->SignedByteOr(10, -1); }
    int GetByte11() override { return Locked()->SignedByteOr(11, -1); }
    void SetByte11(unsigned char value) override { Locked()->WriteByte(11, value); }
    // These return raw pointers from the members; the lock covers only the fetch, and the pointers
    // stay valid while this object holds the features.
    IDeviceFuelFlow* GetFuelFlow() override;
    IDeviceFuelLevel* GetFuelLevel() override;
    IDeviceCurrent* GetCurrent() override;
    int GetIndexedInt261(int index) override { return IndexedInt(index, 261); }
    int GetIndexedInt264(int index) override { return IndexedInt(index, 264); }
    int GetIndexedInt262(int index) override { return IndexedInt(index, 262); }
    int GetIndexedInt263(int index) override { return IndexedInt(index, 263); }
    // This must match the 6 in GetBlock's parameter, since GetBlock fills exactly kBlockLength
    // elements.
    int GetBlockLength() override { return kBlockLength; }
    void GetBlock(int index, short values[6]) override;
    // The int argument is not used: tags 274 to 277 are read and written directly, without writing
    // the index register.
    int GetInt274(int) override { return Locked()->IntOr(274, 0); }
    void SetInt274(int, int value) override { Locked()->WriteInt(274, value); }
    int GetInt275(int) override { return Locked()->IntOr(275, 0); }
    void SetInt275(int, int value) override { Locked()->WriteInt(275, value); }
    int GetInt276(int) override { return Locked()->IntOr(276, 0); }
    void SetInt276(int, int value) override { Locked()->WriteInt(276, value); }
    int GetInt277(int) override { return Locked()->IntOr(277, 0); }
    void SetInt277(int, int value) override { Locked()->WriteInt(277, value); }

private:
    static const int kBlockLength = 6;

    // Writes the index register and reads `number` of that index within one
    // hold of the lock.
    int IndexedInt(int index, uint32_t number);

    Common::InterfacePtr<IDeviceFuelFlow> fuelFlow_;
    Common::InterfacePtr<IDeviceFuelLevel> fuelLevel_;
    Common::InterfacePtr<IDeviceCurrent> current_;
};

}  // namespace Linkora
