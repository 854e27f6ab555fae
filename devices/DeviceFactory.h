#pragma once
// One device per address for the whole process.

#include "devices/IDataStream.h"
#include "devices/IDevice.h"
#include "devices/LinkoraApi.h"

namespace Linkora {

class LINKORA_API DeviceFactory {
public:
    DeviceFactory() = delete;

    // The device already created for `address`, rebound to `stream`; or a new
    // one when integer tag 0 (the device type) reads non-zero at the address,
    // probed for its features once. Null for a null stream or a device type of
    // 0 (also when nothing answers: up to 51 attempts; probe the stream first
    // for a quick answer). The result carries no reference for the caller:
    // take it into a Common::InterfacePtr at once.
    static IDevice* CreateInstance(unsigned address, IDataStream* stream);

    // The Modbus device already created for `address`, rebound to `stream`; or
    // a new one when input register 1 of unit (address & 0xFF) reads above 0,
    // probed for its features once. Addresses differing above the low 8 bits
    // are different devices on the same unit. Null for a null stream or a unit
    // that does not answer so. Take the result into a Common::InterfacePtr.
    static IDevice* CreateModBusInstance(unsigned address, IDataStream* stream);
};

}  // namespace Linkora
