#pragma once
// How a device hands out its features and brings them into their initial
// state.

#include "common/InterfacePtr.h"
#include "devices/DeviceOption.h"
#include "devices/IDevice.h"

namespace Linkora {

class DeviceImpl;

// A new feature object bound to `device` for exactly one option bit, or null.
IDeviceOption* CreateFeature(DeviceImpl* device, unsigned option);

// The device's feature for `option` as its interface, held; empty when the
// device does not hand it out.
template <class Feature>
Common::InterfacePtr<Feature> TakeFeature(IDevice* device, unsigned option)
{
    Common::InterfacePtr<IDeviceOption> feature(device->GetOption(option));
    return dynamic_cast<Feature*>(feature.Get());
}

// The device's InitializeDevice: under the device lock, each supported
// feature's defaults, then command 5.
bool InitializeFeatures(DeviceImpl* device);

}  // namespace Linkora
