#include "common/InterfacePtr.h"
#include "devices/DeviceFactory.h"
#include "devices/ModBusLowLevelFactory.h"
#include "devices/Registry.h"
#include "devices/modbus/MBDeviceImpl.h"
#include "devices/modbus/ModBusProbe.h"

namespace Linkora {

namespace {

using ModBusRegistry = Registry<MBDeviceImpl, IDevice, unsigned>;

// Apart from the loggers' registry, and never destroyed: devices still held
// while the process exits deregister themselves after static objects are gone.
ModBusRegistry& ModBusDevices()
{
    static ModBusRegistry* const registry = new ModBusRegistry;
    return *registry;
}

void OnModBusDeviceClosed(IDevice* device)
{
    ModBusDevices().Remove(device);
}

}  // namespace

IDevice* DeviceFactory::CreateModBusInstance(unsigned address, IDataStream* stream)
{
    if (!stream)
        return nullptr;

    std::unique_lock<std::mutex> lock;
    if (MBDeviceImpl* device = ModBusDevices().Take(address, lock)) {
        lock.unlock();
        device->SetStream(stream);
        return device;
    }
    // Asked without the registry lock: a silent unit costs a reply time-out.
    lock.unlock();

    const CommonData::MB_SERIAL_INFO info = SerialInfoOf(stream);
    Common::InterfacePtr<IModBusLowLevel> probe(ModBusLowLevelFactory::CreateInstance(info, stream));
    if (ReadPresence(probe, address) <= 0)
        return nullptr;

    auto* created = new MBDeviceImpl(address, info);
    created->SetStream(probe->GetStream());
    created->DetectCapabilities();

    // Another thread may have created the same address meanwhile: the first
    // registered wins.
    if (MBDeviceImpl* device = ModBusDevices().Take(address, lock)) {
        lock.unlock();
        delete created;
        device->SetStream(stream);
        return device;
    }
    created->SetCloseCallback(&OnModBusDeviceClosed);
    ModBusDevices().Add(created, address, lock);
    return created;
}

}  // namespace Linkora
