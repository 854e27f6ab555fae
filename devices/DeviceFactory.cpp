#include "devices/DeviceFactory.h"

#include <chrono>
#include <list>
#include <mutex>
#include <thread>

#include "common/InterfacePtr.h"
#include "devices/DeviceImpl.h"
#include "devices/LowLevelTagFactory.h"

namespace Linkora {

namespace {

struct DeviceEntry {
    DeviceImpl* device;
    IDevice* key;  // what the close notification carries
    unsigned address;
};

struct DeviceRegistry {
    std::mutex mutex;
    std::list<DeviceEntry> entries;
};

// Never destroyed: devices still held while the process exits deregister
// themselves after static objects are gone.
DeviceRegistry& Registry()
{
    static DeviceRegistry* const registry = new DeviceRegistry;
    return *registry;
}

void OnDeviceClosed(IDevice* device)
{
    DeviceRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.entries.remove_if([device](const DeviceEntry& entry) { return entry.key == device; });
}

// The registered device of `address` with a reference parked for the caller,
// or null; returns with the registry lock held either way. A device whose last
// reference is gone is waited for until it has left the registry.
DeviceImpl* TakeRegistered(unsigned address, std::unique_lock<std::mutex>& lock)
{
    DeviceRegistry& registry = Registry();
    for (;;) {
        lock = std::unique_lock<std::mutex>(registry.mutex);
        auto hit = registry.entries.begin();
        while (hit != registry.entries.end() && hit->address != address)
            ++hit;
        if (hit == registry.entries.end())
            return nullptr;
        if (hit->device->ParkReference())
            return hit->device;
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

IDevice* DeviceFactory::CreateInstance(unsigned address, IDataStream* stream)
{
    if (!stream)
        return nullptr;

    std::unique_lock<std::mutex> lock;
    if (DeviceImpl* device = TakeRegistered(address, lock)) {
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
    probe->ReadInt(address, 0, &type, &valid);
    if (type == 0)
        return nullptr;

    auto* created = new DeviceImpl(address);
    created->SetStream(probe->GetStream());
    created->DetectCapabilities();

    // Another thread may have created the same address meanwhile: one device
    // per address, so the first registered wins.
    if (DeviceImpl* device = TakeRegistered(address, lock)) {
        lock.unlock();
        delete created;
        device->SetStream(stream);
        return device;
    }
    created->SetCloseCallback(&OnDeviceClosed);
    created->ParkFirstReference();
    Registry().entries.push_back({created, created, address});
    return created;
}

}  // namespace Linkora
