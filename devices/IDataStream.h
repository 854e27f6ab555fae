#pragma once
// A byte stream to the loggers on one serial line. All transfers are
// synchronous on the caller's thread.

#include <cstdint>

#include "common/Ref.h"
#include "devices/LinkoraApi.h"

namespace Linkora {

// Status codes a stream keeps (GetLastError); success never resets them.
enum StreamStatus : uint16_t {
    streamOk = 0,
    streamOpenFailed = 257,  // the port cannot be opened or set up
    streamClosed = 259,      // input or output on a closed port
    // The user may not open the port: on Debian the serial ports belong to
    // the group dialout.
    streamAccessDenied = 260,
};

// Protocols a stream can probe a line for.
enum ProbeProtocol {
    probeTagProtocol = 0,
    probeModBus = 1,
};

class LINKORA_API IDataStream : public virtual Common::IRef {
public:
    virtual bool IsOpen() = 0;
    // One read of up to `count` bytes: returns when all arrived or the read
    // time-out expired; `got` receives the number read (compare it).
    virtual bool Read(void* buffer, unsigned count, unsigned* got) = 0;
    virtual bool Write(const void* buffer, unsigned count, unsigned* put) = 0;
    virtual uint16_t GetLastError() = 0;
    virtual int BytesInQueue() = 0;
    // Drops whatever waits in either direction.
    virtual void Purge() = 0;
    virtual bool Probe(unsigned address) = 0;
    // Reopens the port from its stored name and baud rate and asks for a device
    // at `address` with the protocol (ProbeProtocol).
    virtual bool Probe(unsigned address, int protocol) = 0;
    virtual int GetBaudRate() = 0;
    // Percent of requests that needed no repetition, over the last 20.
    virtual float GetCommQuality() = 0;
    // The file descriptor of the port, -1 when closed.
    virtual int GetHandle() = 0;

protected:
    ~IDataStream() = default;  // destroyed through Release only
};

}  // namespace Linkora
