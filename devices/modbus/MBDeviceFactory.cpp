#include "common/InterfacePtr.h"
#include "common/Registry.h"
#include "devices/DeviceFactory.h"
#include "devices/ModBusLowLevelFactory.h"
#include "devices/modbus/MBDeviceImpl.h"
#include "devices/modbus/ModBusProbe.h"

namespace Linkora {

namespace {

using ModBusRegistry = Common::Registry<MBDeviceImpl, IDevice, unsigned, Common::HandOverLifetime>;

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

// A new device when the unit answers with a positive input register 1, probed
// for its features; asked without the registry lock, since a silent unit
// costs a reply time-out.
MBDeviceImpl* CreateDevice(unsigned address, IDataStream* stream)
{
    const CommonData::MB_SERIAL_INFO info = SerialInfoOf(stream);
    Common::InterfacePtr<IModBusLowLevel> probe(ModBusLowLevelFactory::CreateInstance(info, stream));
    if (ReadPresence(probe, address) <= 0)
        return nullptr;
    auto* created = new MBDeviceImpl(address, info);
    created->SetStream(probe->GetStream());
    created->DetectCapabilities();
    created->SetCloseCallback(&OnModBusDeviceClosed);
    return created;
}

}  // namespace

IDevice* DeviceFactory::CreateModBusInstance(unsigned address, IDataStream* stream)
{
    if (!stream)
        return nullptr;
    MBDeviceImpl* device = ModBusDevices().FindOrCreate(
        address, [&] { return CreateDevice(address, stream); }, [](MBDeviceImpl* unused) { delete unused; });
    if (device)
        device->SetStream(stream);
    return device;
}

}  // namespace Linkora
