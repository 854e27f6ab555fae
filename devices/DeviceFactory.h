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
};

}  // namespace Linkora
