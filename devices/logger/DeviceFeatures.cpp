#include "devices/logger/DeviceFeatures.h"

#include "devices/logger/DeviceArchiverImpl.h"
#include "devices/logger/DeviceClockImpl.h"
#include "devices/logger/DeviceDataFlashImpl.h"
#include "devices/logger/DeviceFuelFlowImpl.h"
#include "devices/logger/DeviceJournalImpl.h"
#include "devices/logger/ModBusScannerImpl.h"

namespace Linkora {

IDeviceOption* CreateFeature(DeviceImpl* device, unsigned option)
{
    switch (option) {
    case optDataflash: return new DeviceDataFlashImpl(device);
    case optJournal: return new DeviceJournalImpl(device);
    case optFlowmeter: return new DeviceFuelFlowImpl(device);
    case optClock: return new DeviceClockImpl(device);
    case optModBusScanner: return new ModBusScannerImpl(device);
    case optArchiver: return new DeviceArchiverImpl(device);
    default: return nullptr;
    }
}

}  // namespace Linkora
