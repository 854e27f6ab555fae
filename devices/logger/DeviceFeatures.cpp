/*
 * Turns one option value into a new feature object bound to the device. Each feature keeps the
 * device alive through its DeviceFeature base.
 */
#include "devices/logger/DeviceFeatures.h"

#include "devices/logger/DeviceArchiverImpl.h"
#include "devices/logger/DeviceClockImpl.h"
#include "devices/logger/DeviceCurrentImpl.h"
#include "devices/logger/DeviceDataFlashImpl.h"
#include "devices/logger/DeviceFuelFlowImpl.h"
#include "devices/logger/DeviceFuelLevelImpl.h"
#include "devices/logger/DeviceGPRSImpl.h"
#include "devices/logger/DeviceGPSImpl.h"
#include "devices/logger/DeviceJournalImpl.h"
#include "devices/logger/DeviceRefuellerImpl.h"
#include "devices/logger/DeviceTOLVANEImpl.h"
#include "devices/logger/ModBusScannerImpl.h"

namespace Linkora {

IDeviceOption* CreateFeature(DeviceImpl* device, unsigned option)
{
    // Matches the exact value, not a mask, and builds a fresh object on every call. Two requests
    // for one option therefore give two objects that share the device.
    switch (option) {
    case optDataflash: return new DeviceDataFlashImpl(device);
    case optJournal: return new DeviceJournalImpl(device);
    case optFlowmeter: return new DeviceFuelFlowImpl(device);
    case optLevelmeter: return new DeviceFuelLevelImpl(device);
    case optTolvane: return new DeviceTOLVANEImpl(device);
    case optCurrent: return new DeviceCurrentImpl(device);
    case optClock: return new DeviceClockImpl(device);
    case optRefueller: return new DeviceRefuellerImpl(device);
    case optGPS: return new DeviceGPSImpl(device);
    case optModBusScanner: return new ModBusScannerImpl(device);
    case optArchiver: return new DeviceArchiverImpl(device);
    case optGPRS: return new DeviceGPRSImpl(device);
    // Also reached for an option that the device reports but no feature class here handles.
    default: return nullptr;
    }
}

}  // namespace Linkora
