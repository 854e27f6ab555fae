#include "devices/DeviceFeatures.h"

#include "devices/DeviceArchiverImpl.h"
#include "devices/DeviceClockImpl.h"
#include "devices/DeviceDataFlashImpl.h"
#include "devices/DeviceFuelFlowImpl.h"
#include "devices/DeviceJournalImpl.h"

namespace Linkora {

IDeviceOption* CreateFeature(DeviceImpl* device, unsigned option)
{
    switch (option) {
    case optDataflash: return new DeviceDataFlashImpl(device);
    case optJournal: return new DeviceJournalImpl(device);
    case optFlowmeter: return new DeviceFuelFlowImpl(device);
    case optClock: return new DeviceClockImpl(device);
    case optArchiver: return new DeviceArchiverImpl(device);
    default: return nullptr;
    }
}

}  // namespace Linkora
