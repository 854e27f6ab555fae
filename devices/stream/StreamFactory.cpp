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

// Per thread, as the reading threads open their ports side by side.
thread_local uint16_t lastOpenStatus = streamOk;

}  // namespace

IDataStream* StreamFactory::CreateCOMPortInstance(const char* port, int baudRate)
{
    lastOpenStatus = streamOpenFailed;
    if (!port)
        return nullptr;
    const std::string name = port;
    std::unique_lock<std::mutex> lock;
    if (COMStreamImpl* stream = Streams().Take(name, lock)) {
        // The line keeps its settings until the next Probe reopens it.
        stream->SetBaudRate(baudRate);
        lastOpenStatus = streamOk;
        return stream;
    }
    auto* stream = new COMStreamImpl;
    if (!stream->Open(name, baudRate)) {
        lastOpenStatus = stream->GetLastError();
        delete stream;
        return nullptr;
    }
    stream->SetCloseCallback(&OnStreamClosed);
    Streams().Add(stream, name, lock);
    lastOpenStatus = streamOk;
    return stream;
}

uint16_t StreamFactory::GetLastOpenStatus()
{
    return lastOpenStatus;
}

}  // namespace Linkora
