#include "devices/StreamFactory.h"

#include <string>

#include "common/Registry.h"
#include "devices/stream/COMStreamImpl.h"

namespace Linkora {

namespace {

using StreamRegistry = Common::Registry<COMStreamImpl, IDataStream, std::string, Common::HandOverLifetime>;

// Never destroyed: streams still held while the process exits deregister
// themselves after static objects are gone.
StreamRegistry& Streams()
{
    static StreamRegistry* const registry = new StreamRegistry;
    return *registry;
}

void OnStreamClosed(IDataStream* stream)
{
    Streams().Remove(stream);
}

}  // namespace

IDataStream* StreamFactory::CreateCOMPortInstance(const char* port, int baudRate)
{
    if (!port)
        return nullptr;
    const std::string name = port;
    std::unique_lock<std::mutex> lock;
    if (COMStreamImpl* stream = Streams().Take(name, lock)) {
        // The line keeps its settings until the next Probe reopens it.
        stream->SetBaudRate(baudRate);
        return stream;
    }
    auto* stream = new COMStreamImpl;
    if (!stream->Open(name, baudRate)) {
        delete stream;
        return nullptr;
    }
    stream->SetCloseCallback(&OnStreamClosed);
    Streams().Add(stream, name, lock);
    return stream;
}

}  // namespace Linkora
