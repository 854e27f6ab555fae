/*
 * Runs a fault stage on its own thread between the line terminal the master opens and a second
 * terminal that libmodbus serves. Each whole request from the line is written to libmodbus's
 * terminal, answered there through the register map and read back. The next queued fault then
 * changes, withholds, delays or splits the reply before it is logged and written to the line.
 */
#include "tests/devices/peers/RtuSlave.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace Peers {

namespace {

// A reply to a request already whole arrives at once; this only bounds a
// peer that lost its way.
const int kByteWaitMs = 2000;
// Between the pieces of a reply sent in pieces: long enough for the master to
// look at the line in between.
const auto kPiecePause = std::chrono::milliseconds(20);

}  // namespace

bool IsWholeRtuRequest(const Bytes& bytes)
{
    if (bytes.size() < 2)
        return false;
    switch (bytes[1]) {
    case 15:
    // A byte count sits at index 6 after unit, code, address and quantity; code 16 writing two
    // registers (count 4) is whole at 7 + 4 + 2 = 13 bytes, other requests at 8.
    case 16: return bytes.size() >= 7 && bytes.size() >= size_t(7 + bytes[6] + 2);
    default: return bytes.size() >= 8;
    }
}

bool IsWholeRtuReply(const Bytes& bytes)
{
    if (bytes.size() < 2)
        return false;
    // Unit, code with the high bit, exception code and two CRC bytes.
    if (bytes[1] & 0x80)
        return bytes.size() >= 5;
    switch (bytes[1]) {
    case 1:
    case 2:
    case 3:
    // Unit, code, byte count, data and CRC: reading two registers (count 4) is whole at 9 bytes;
    // echoes of writes are 8.
    case 4: return bytes.size() >= 3 && bytes.size() >= size_t(5 + bytes[2]);
    default: return bytes.size() >= 8;
    }
}

RtuSlave::RtuSlave(int unit, int baudRate) : unit_(unit)
{
    if (pipe2(wake_, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make the wake pipe");
    // libmodbus opens the inner terminal; the line terminal stays with the stage.
    ctx_ = modbus_new_rtu(inner_.path.c_str(), baudRate, 'N', 8, 1);
    if (!ctx_ || modbus_set_slave(ctx_, unit) != 0 || modbus_connect(ctx_) != 0)
        throw std::runtime_error("libmodbus cannot serve its terminal");
    server_ = std::thread([this] { Serve(); });
}

RtuSlave::~RtuSlave()
{
    (void)!write(wake_[1], "x", 1);
    server_.join();
    modbus_close(ctx_);
    modbus_free(ctx_);
    close(wake_[0]);
    close(wake_[1]);
}

void RtuSlave::Inject(RtuFault fault, int requests)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A count of zero or less queues nothing.
    for (int i = 0; i < requests; ++i)
        faults_.push_back(fault);
}

void RtuSlave::SendLateReply()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Writing under the lock keeps Handle from replacing late_ meanwhile; a second call sends
    // nothing.
    if (!late_.empty())
        (void)!write(line_.master, late_.data(), late_.size());
    late_.clear();
}

void RtuSlave::SetReplyDelay(std::chrono::milliseconds delay)
{
    std::lock_guard<std::mutex> lock(mutex_);
    delay_ = delay;
}

void RtuSlave::Serve()
{
    for (;;) {
        Bytes request;
        if (!ReadMessage(line_.master, wake_[0], request, IsWholeRtuRequest, kByteWaitMs)) {
            if (request.empty())
                return;  // woken to stop
            // A partial request is logged without a reply and never reaches libmodbus.
            log_.Add({request, {}, "incomplete request"});
            continue;
        }
        Handle(request);
    }
}

Bytes RtuSlave::LibmodbusReply(const Bytes& request)
{
    (void)!write(inner_.master, request.data(), request.size());
    uint8_t indication[MODBUS_RTU_MAX_ADU_LENGTH];
    int length = modbus_receive(ctx_, indication);
    if (length <= 0)
        return {};  // another unit's request: libmodbus stays silent
    map_.Reply(ctx_, indication, length, modbus_get_header_length(ctx_));
    Bytes reply;
    // libmodbus writes its reply to its own terminal, where it comes back on the inner master.
    ReadMessage(inner_.master, wake_[0], reply, IsWholeRtuReply, kByteWaitMs);
    return reply;
}

void RtuSlave::Handle(const Bytes& request)
{
    const auto arrived = std::chrono::steady_clock::now();
    Bytes reply = LibmodbusReply(request);
    std::string note;
    bool inPieces = false;
    std::chrono::steady_clock::time_point sendAt = arrived;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only requests libmodbus answered take a fault, so requests to other units leave the
        // queue alone.
        if (!faults_.empty() && !reply.empty()) {
            RtuFault fault = faults_.front();
            faults_.pop_front();
            switch (fault) {
            case RtuFault::None:
                break;
            case RtuFault::Silence:
                note = "silence";
                reply.clear();
                break;
            case RtuFault::BadCrc:
                note = "bad CRC";
                reply.back() ^= 0xFF;
                break;
            case RtuFault::OtherUnit:
                note = "other unit";
                reply.resize(reply.size() - 2);
                // The CRC is stripped, the unit raised by one (1 becomes 2) and a fresh CRC
                // appended.
                reply[0] = uint8_t(reply[0] + 1);
                AppendCrc(reply);
                break;
            case RtuFault::Cut:
                note = "cut short";
                reply.pop_back();
                break;
            case RtuFault::Late:
                note = "held back";
                // A second Late before SendLateReply replaces the held reply.
                late_ = reply;
                reply.clear();
                break;
            case RtuFault::Pieces:
                note = "in pieces";
                inPieces = true;
                break;
            case RtuFault::Delayed:
                note = "delayed";
                sendAt = arrived + delay_;
                break;
            }
        }
    }
    // Logged first: once the reply is out, the master may go on and look.
    log_.Add({request, reply, note});
    // Sleeping here holds up Serve, so the next request is not read until this reply is out;
    // without a Delayed fault sendAt is already past.
    std::this_thread::sleep_until(sendAt);
    size_t sent = 0;
    // A 9-byte reply goes as 1 byte, 1 byte and 7, with a pause after each single byte.
    for (size_t piece = 0; inPieces && piece < 2 && sent < reply.size(); ++piece) {
        (void)!write(line_.master, reply.data() + sent, 1);
        ++sent;
        std::this_thread::sleep_for(kPiecePause);
    }
    if (sent < reply.size())
        (void)!write(line_.master, reply.data() + sent, reply.size() - sent);
}

}  // namespace Peers
