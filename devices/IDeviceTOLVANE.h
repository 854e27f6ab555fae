#pragma once
// A TOLVANE logger's own tags (bytes 10 to 12, integers 274 to 277, and
// integers 261 to 270 reached through the index register, integer 257), and
// the device's fuel-flow, fuel-level and current-values features in one
// object. Getters give 0 (the byte getters -1) when the read fails or the tag
// is absent; writes report nothing (see the device's GetLastStatus).

#include "devices/DeviceOption.h"
#include "devices/IDeviceCurrent.h"
#include "devices/IDeviceFuelFlow.h"
#include "devices/IDeviceFuelLevel.h"
#include "devices/LinkoraApi.h"

namespace Linkora {

class LINKORA_API IDeviceTOLVANE : public virtual Common::IRef, public virtual IDeviceOption {
public:
    // Bytes taken as signed (255 is -1).
    virtual int GetByte12() = 0;
    virtual void SetByte12(unsigned char value) = 0;
    virtual void SetByte10(unsigned char value) = 0;
    virtual int GetByte10() = 0;
    virtual int GetByte11() = 0;
    virtual void SetByte11(unsigned char value) = 0;
    // The device's features, held as long as this object lives (no reference
    // is added for the caller); null when the device lacks one.
    virtual IDeviceFuelFlow* GetFuelFlow() = 0;
    virtual IDeviceFuelLevel* GetFuelLevel() = 0;
    virtual IDeviceCurrent* GetCurrent() = 0;
    // The index goes to integer 257 and the value is read right after it,
    // with no other request of this library between them.
    virtual int GetIndexedInt261(int index) = 0;
    virtual int GetIndexedInt264(int index) = 0;
    virtual int GetIndexedInt262(int index) = 0;
    virtual int GetIndexedInt263(int index) = 0;
    // The number of values GetBlock fills: 6.
    virtual int GetBlockLength() = 0;
    // Integers 265 to 270 of the index, the low 16 bits of each (0 for one
    // the device lacks or did not deliver).
    virtual void GetBlock(int index, short values[6]) = 0;
    // Device-wide: the channel is not used.
    virtual int GetInt274(int channel) = 0;
    virtual void SetInt274(int channel, int value) = 0;
    virtual int GetInt275(int channel) = 0;
    virtual void SetInt275(int channel, int value) = 0;
    virtual int GetInt276(int channel) = 0;
    virtual void SetInt276(int channel, int value) = 0;
    virtual int GetInt277(int channel) = 0;
    virtual void SetInt277(int channel, int value) = 0;

protected:
    ~IDeviceTOLVANE() = default;
};

}  // namespace Linkora
