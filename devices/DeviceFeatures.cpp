/*
 * Makes the feature object for an option number, bound to the device. Options without an object
 * here give null.
 */
#include "devices/DeviceFeatures.h"

#include "devices/DeviceArchiverImpl.h"
#include "devices/DeviceClockImpl.h"
#include "devices/DeviceDataFlashImpl.h"

namespace Linkora {

IDeviceOption* CreateFeature(DeviceImpl* device, unsigned option)
{
    switch (option) {
    case optDataflash: return new DeviceDataFlashImpl(device);
    case optClock: return new DeviceClockImpl(device);
    case optArchiver: return new DeviceArchiverImpl(device);
    default: return nullptr;
    }
}

}  // namespace Linkora
