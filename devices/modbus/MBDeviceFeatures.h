#pragma once
// How a Modbus device hands out its features.

#include "devices/DeviceOption.h"

namespace Linkora {

class MBDeviceImpl;

// A new feature object bound to `device` for exactly one option bit, or null.
IDeviceOption* CreateModBusFeature(MBDeviceImpl* device, unsigned option);

}  // namespace Linkora
