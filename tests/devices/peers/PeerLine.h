#pragma once
// What the Modbus test peers share: a pseudo-terminal pair, the link that
// names its far end as a port, and a log of the bytes seen both ways.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Peers {

using Bytes = std::vector<uint8_t>;

std::string Hex(const Bytes& bytes);
Bytes FromHex(const std::string& text);  // "01 04 00 01"

// A pseudo-terminal pair in raw mode: the peer serves `master`; `path` is the
// terminal a serial stream opens. The peer keeps `slave` open so that the line
// survives the stream's close and reopen.
struct Pty {
    Pty();
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    int master = -1;
    int slave = -1;
    std::string path;
};

// Makes `folder/name` a link to `path`, creating the folder.
void LinkAs(const std::string& path, const std::string& folder, const std::string& name);

// Reads what arrives on `fd` until `complete` says the bytes form a whole
// message, or `timeoutMs` pass without a byte; false when `wake` becomes
// readable first (the peer stops).
template <class Complete>
bool ReadMessage(int fd, int wake, Bytes& message, Complete complete, int timeoutMs);
bool WaitReadable(int fd, int wake, int timeoutMs);

struct Exchange {
    Bytes request;
    Bytes reply;       // empty when nothing was sent
    std::string note;  // the fault applied, if any
};

// The exchanges a peer saw, in order.
class PeerLog {
public:
    void Add(const Exchange& exchange);
    // The log is kept unless switched off (a benchmark's many requests).
    void KeepLog(bool keep);
    std::vector<Exchange> Exchanges() const;
    // "-> request <- reply [note]" per exchange, for failure messages.
    std::string Text() const;
    void Clear();
    // Waits until `count` requests were logged or `timeoutMs` passed (by
    // default a guard against a hang, generous for a busy machine).
    size_t WaitFor(size_t count, int timeoutMs = 60000) const;

private:
    mutable std::mutex mutex_;
    std::vector<Exchange> exchanges_;
    bool keep_ = true;
};

// The Modbus serial-line CRC, computed bit by bit (independent of the
// library's tables): low byte first on the wire.
uint16_t Crc16(const uint8_t* bytes, size_t length);
void AppendCrc(Bytes& frame);

}  // namespace Peers

#include "tests/devices/peers/PeerLine.inl"
