#pragma once
// A Modbus ASCII slave of the tests' own (libmodbus has no ASCII), written
// from the serial-line description: ":" + upper-case hex of unit, PDU and LRC
// + CR LF. It serves reads of holding and input registers (codes 3, 4) and
// writes of one register (code 6) from its own map, on the far side of a
// pseudo-terminal, and can spoil its replies.

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "tests/devices/peers/PeerLine.h"

namespace Peers {

enum class AsciiFault {
    BadLrc,     // the LRC one too high
    LowerCase,  // hex digits in lower case
    NoCr,       // the frame ends in LF alone
};

class AsciiSlave {
public:
    explicit AsciiSlave(uint8_t unit = 1);
    ~AsciiSlave();
    AsciiSlave(const AsciiSlave&) = delete;
    AsciiSlave& operator=(const AsciiSlave&) = delete;

    void LinkAs(const std::string& folder, const std::string& name) { Peers::LinkAs(line_.path, folder, name); }
    void SetHolding(uint16_t address, uint16_t value);
    void SetInput(uint16_t address, uint16_t value);
    uint16_t Holding(uint16_t address);
    void Inject(AsciiFault fault);
    // Requests and replies as the text on the line.
    PeerLog& Log() { return log_; }

    // The text of a frame of `body` (unit and PDU), LRC (plus `lrcError`)
    // appended.
    static std::string Encode(const Bytes& body, bool lowerCase = false, uint8_t lrcError = 0);

private:
    void Serve();
    Bytes Answer(const Bytes& request);

    Pty line_;
    int wake_[2] = {-1, -1};
    uint8_t unit_;
    std::mutex mutex_;
    std::map<uint16_t, uint16_t> holding_;
    std::map<uint16_t, uint16_t> input_;
    std::deque<AsciiFault> faults_;
    PeerLog log_;
    std::thread server_;
};

}  // namespace Peers
