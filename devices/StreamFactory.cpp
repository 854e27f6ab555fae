#include "devices/StreamFactory.h"

#include <chrono>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include "devices/COMStreamImpl.h"

namespace Linkora {

namespace {

struct StreamEntry {
    COMStreamImpl* stream;
    IDataStream* key;  // what the close notification carries
    std::string port;
};

struct StreamRegistry {
    std::mutex mutex;
    std::list<StreamEntry> entries;
};

// Never destroyed: streams still held while the process exits deregister
// themselves after static objects are gone.
StreamRegistry& Registry()
{
    static StreamRegistry* const registry = new StreamRegistry;
    return *registry;
}

void OnStreamClosed(IDataStream* stream)
{
    StreamRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.entries.remove_if([stream](const StreamEntry& entry) { return entry.key == stream; });
}

}  // namespace

IDataStream* StreamFactory::CreateCOMPortInstance(const char* port, int baudRate)
{
    if (!port)
        return nullptr;
    const std::string name = port;
    StreamRegistry& registry = Registry();
    for (;;) {
        std::unique_lock<std::mutex> lock(registry.mutex);
        auto hit = registry.entries.begin();
        while (hit != registry.entries.end() && hit->port != name)
            ++hit;
        if (hit != registry.entries.end()) {
            if (hit->stream->ParkReference()) {
                hit->stream->SetBaudRate(baudRate);
                return hit->stream;
            }
            // Its last holder is closing it on another thread: wait until it
            // has left the registry and freed the port.
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }

        auto* stream = new COMStreamImpl;
        if (!stream->Open(name, baudRate)) {
            delete stream;
            return nullptr;
        }
        stream->SetCloseCallback(&OnStreamClosed);
        stream->ParkFirstReference();
        registry.entries.push_back({stream, stream, name});
        return stream;
    }
}

}  // namespace Linkora
