#pragma once
// How a device hands out its features and brings them into their initial
// state. A feature this library does not offer yet has no case in
// CreateFeature, and GetOption gives null for it.

#include "devices/DeviceOption.h"

namespace Linkora {

class DeviceImpl;

// A new feature object bound to `device` for exactly one option bit, or null.
IDeviceOption* CreateFeature(DeviceImpl* device, unsigned option);

// The device's InitializeDevice: under the device lock, each supported
// feature's defaults, then command 5.
bool InitializeFeatures(DeviceImpl* device);

}  // namespace Linkora
