#pragma once
// A Modbus RTU slave made of libmodbus, on the far side of a pseudo-terminal,
// with a fault stage between libmodbus and the line:
//
//   line pty  <->  fault stage (this thread)  <->  pty  <->  libmodbus (RTU)
//
// The stage reads each request from the line, logs it, hands it to
// libmodbus, takes libmodbus's reply (exception replies included) and sends
// it on, spoilt when a fault is queued.
//
//   Peers::RtuSlave slave(1);
//   slave.LinkAs(Common::GetPortsFolder(), "MB1");
//   slave.Map().SetInput(1, 0x1234);
//   slave.Inject(Peers::RtuFault::BadCrc);
//   ... talk to port "MB1" ...
//   slave.Log().Text()

#include <modbus/modbus.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "tests/devices/peers/PeerLine.h"
#include "tests/devices/peers/RegisterMap.h"

namespace Peers {

enum class RtuFault {
    None,       // the reply as libmodbus made it (to let replies pass in a queue)
    Silence,    // no reply
    BadCrc,     // the last check byte flipped
    OtherUnit,  // the reply names the next unit, with a valid CRC
    Cut,        // the reply's last byte missing
    Late,       // held back until SendLateReply
    Delayed,    // sent after the delay of SetReplyDelay, before the next request is read
    Pieces,     // a byte, a byte and the rest, a moment apart (a whole reply)
};

class RtuSlave {
public:
    explicit RtuSlave(int unit = 1, int baudRate = 9600);
    ~RtuSlave();
    RtuSlave(const RtuSlave&) = delete;
    RtuSlave& operator=(const RtuSlave&) = delete;

    const std::string& Path() const { return line_.path; }
    void LinkAs(const std::string& folder, const std::string& name) { Peers::LinkAs(line_.path, folder, name); }

    RegisterMap& Map() { return map_; }
    const PeerLog& Log() const { return log_; }
    PeerLog& Log() { return log_; }

    // The next `requests` replies suffer the fault.
    void Inject(RtuFault fault, int requests = 1);
    // Sends the reply a Late fault held back.
    void SendLateReply();
    // How long a Delayed fault holds its reply, from the request's arrival.
    void SetReplyDelay(std::chrono::milliseconds delay);

private:
    void Serve();
    void Handle(const Bytes& request);
    Bytes LibmodbusReply(const Bytes& request);

    Pty line_;
    Pty inner_;  // libmodbus's own terminal
    int wake_[2] = {-1, -1};
    int unit_;
    modbus_t* ctx_ = nullptr;
    RegisterMap map_;
    PeerLog log_;
    std::mutex mutex_;
    std::deque<RtuFault> faults_;
    Bytes late_;
    std::chrono::milliseconds delay_{0};
    std::thread server_;
};

// Request and reply lengths of the serial line, from the bytes seen so far.
bool IsWholeRtuRequest(const Bytes& bytes);
bool IsWholeRtuReply(const Bytes& bytes);

}  // namespace Peers
