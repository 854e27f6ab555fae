#include "devices/DeviceFactory.h"

#include "common/InterfacePtr.h"
#include "common/Registry.h"
#include "devices/LowLevelTagFactory.h"
#include "devices/logger/DeviceImpl.h"
#include "devices/tag/TagNumbers.h"

namespace Linkora {

namespace {

using DeviceRegistry = Common::Registry<DeviceImpl, IDevice, unsigned, Common::HandOverLifetime>;

// Never destroyed: devices still held while the process exits deregister
// themselves after static objects are gone.
DeviceRegistry& Devices()
{
    static DeviceRegistry* const registry = new DeviceRegistry;
    return *registry;
}

void OnDeviceClosed(IDevice* device)
{
    Devices().Remove(device);
}

}  // namespace

IDevice* DeviceFactory::CreateInstance(unsigned address, IDataStream* stream)
{
    if (!stream)
        return nullptr;

    std::unique_lock<std::mutex> lock;
    if (DeviceImpl* device = Devices().Take(address, lock)) {
        lock.unlock();
        device->SetStream(stream);
        return device;
    }
    // The device is asked and probed without the registry lock: a silent
    // address may take minutes, and other addresses must not wait for it.
    lock.unlock();

    Common::InterfacePtr<ILowLevelTag> probe(LowLevelTagFactory::CreateInstance(stream));
    int type = 0;
    bool valid = false;
    probe->ReadInt(address, kDeviceTypeTag, &type, &valid);
    if (type == 0)
        return nullptr;

    auto* created = new DeviceImpl(address);
    created->SetStream(probe->GetStream());
    // A device is probed once: one whose features are not all known is not
    // kept, and the next request asks again.
    if (!created->ProbeCapabilities()) {
        delete created;
        return nullptr;
    }

    // Another thread may have created the same address meanwhile: one device
    // per address, so the first registered wins.
    if (DeviceImpl* device = Devices().Take(address, lock)) {
        lock.unlock();
        delete created;
        device->SetStream(stream);
        return device;
    }
    created->SetCloseCallback(&OnDeviceClosed);
    Devices().Add(created, address, lock);
    return created;
}

}  // namespace Linkora
