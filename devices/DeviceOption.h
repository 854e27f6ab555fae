#pragma once
// The optional features of a device: one bit each in the device's option mask.

#include "common/Ref.h"
#include "devices/LinkoraApi.h"

namespace Linkora {

enum DeviceOption : unsigned {
    optDataflash = 0x1,
    optJournal = 0x2,
    optFlowmeter = 0x4,
    optLevelmeter = 0x8,
    optTolvane = 0x20,
    optCurrent = 0x40,
    optClock = 0x80,
    optModBusScanner = 0x100,
    optTachometer = 0x200,
    optCloggedPipeline = 0x400,
    optGrainLevel = 0x800,
    optRefueller = 0x1000,
    optGPS = 0x2000,
    optArchiver = 0x4000,
    optGPRS = 0x8000,
};

// Base of every feature interface. A device hands out a new feature object on
// each GetOption; take it into a Common::InterfacePtr and dynamic_cast it to
// its feature interface.
class LINKORA_API IDeviceOption : public virtual Common::IRef {
protected:
    ~IDeviceOption() = default;  // destroyed through Release only
};

}  // namespace Linkora
