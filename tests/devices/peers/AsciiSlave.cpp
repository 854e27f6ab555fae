/*
 * Serves Modbus ASCII requests on the master end of its own pseudo-terminal, from a thread the
 * constructor starts. Each line of text ending in LF is decoded to bytes and its LRC checked, then
 * answered from the holding and input maps. The answer is encoded back to text, spoilt by the next
 * queued fault if there is one, logged and written back. Tests change registers and queue faults
 * from other threads, so the maps and the fault queue share one mutex.
 */
#include "tests/devices/peers/AsciiSlave.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace Peers {

namespace {

// Two's complement of the byte sum modulo 256: for 01 03 00 00 00 01 the sum is 5 and the LRC
// 0xFB, so all bytes plus the LRC sum to zero.
uint8_t Lrc(const Bytes& bytes)
{
    uint8_t sum = 0;
    for (uint8_t byte : bytes)
        sum = uint8_t(sum + byte);
    return uint8_t(-sum);
}

bool EndsInLf(const Bytes& bytes)
{
    return !bytes.empty() && bytes.back() == '\n';
}

// The bytes of a request's text (between ":" and CR LF); empty when it is not
// one.
Bytes Decode(const Bytes& text)
{
    Bytes bytes;
    size_t start = 0;
    while (start < text.size() && text[start] != ':')
        ++start;
    std::string hex;
    for (size_t i = start + 1; i < text.size() && text[i] != '\r'; ++i)
        hex += char(text[i]);
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    // The last byte must equal the LRC of the bytes before it; fewer than two bytes or a mismatch
    // gives an empty result, which Answer then leaves unanswered.
    if (bytes.size() < 2 || Lrc(Bytes(bytes.begin(), bytes.end() - 1)) != bytes.back())
        return {};
    bytes.pop_back();
    return bytes;
}

void Put16(Bytes& bytes, uint16_t value)
{
    bytes.push_back(uint8_t(value >> 8));
    bytes.push_back(uint8_t(value & 0xFF));
}

}  // namespace

// lrcError is added with uint8_t wrap-around, so 1 turns an LRC of 0xFF into 0x00; the body 01 03
// 00 00 00 01 gives ":010300000001FB" then CR LF.
std::string AsciiSlave::Encode(const Bytes& body, bool lowerCase, uint8_t lrcError)
{
    Bytes all = body;
    all.push_back(uint8_t(Lrc(body) + lrcError));
    std::string text = ":";
    char digits[3];
    for (uint8_t byte : all) {
        snprintf(digits, sizeof digits, lowerCase ? "%02x" : "%02X", byte);
        text += digits;
    }
    return text + "\r\n";
}

AsciiSlave::AsciiSlave(uint8_t unit) : unit_(unit)
{
    if (pipe2(wake_, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make the wake pipe");
    server_ = std::thread([this] { Serve(); });
}

AsciiSlave::~AsciiSlave()
{
    (void)!write(wake_[1], "x", 1);
    // The byte written to the wake pipe ends Serve's wait, and joining before the closes keeps the
    // thread off closed descriptors.
    server_.join();
    close(wake_[0]);
    close(wake_[1]);
}

void AsciiSlave::SetHolding(uint16_t address, uint16_t value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    holding_[address] = value;
}

void AsciiSlave::SetInput(uint16_t address, uint16_t value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    input_[address] = value;
}

uint16_t AsciiSlave::Holding(uint16_t address)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return holding_[address];
}

void AsciiSlave::Inject(AsciiFault fault)
{
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.push_back(fault);
}

Bytes AsciiSlave::Answer(const Bytes& request)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Unit, code, address and value take six bytes; an empty or short decode, or another unit's
    // request, gets no reply.
    if (request.size() < 6 || request[0] != unit_)
        return {};
    const uint8_t code = request[1];
    const uint16_t address = uint16_t(request[2] << 8 | request[3]);
    const uint16_t value = uint16_t(request[4] << 8 | request[5]);
    Bytes reply = {unit_, code};
    // For reads, value is the register count: address 10 with count 2 gives unit, code, byte count
    // 4, then registers 10 and 11; unset registers read 0.
    if (code == 3 || code == 4) {
        auto& table = code == 3 ? holding_ : input_;
        reply.push_back(uint8_t(2 * value));
        for (uint16_t i = 0; i < value; ++i)
            Put16(reply, table[uint16_t(address + i)]);
    } else if (code == 6) {
        holding_[address] = value;
        reply.insert(reply.end(), request.begin() + 2, request.begin() + 6);
    } else {
        reply = {unit_, uint8_t(code | 0x80), 1};  // illegal function
    }
    return reply;
}

void AsciiSlave::Serve()
{
    for (;;) {
        Bytes text;
        // False with nothing read means the wake pipe fired; with bytes read they are dropped
        // unlogged and the next frame is awaited.
        if (!ReadMessage(line_.master, wake_[0], text, EndsInLf, 2000)) {
            if (text.empty())
                return;
            continue;
        }
        Bytes reply = Answer(Decode(text));
        std::string frame;
        std::string note;
        if (!reply.empty()) {
            std::lock_guard<std::mutex> lock(mutex_);
            AsciiFault fault = AsciiFault::BadLrc;
            // A fault is taken only when there is a reply, so requests that get none leave the
            // queue for later ones.
            bool spoilt = !faults_.empty();
            if (spoilt) {
                fault = faults_.front();
                faults_.pop_front();
            }
            const bool badLrc = spoilt && fault == AsciiFault::BadLrc;
            frame = Encode(reply, spoilt && fault == AsciiFault::LowerCase, badLrc ? 1 : 0);
            if (badLrc) {
                note = "bad LRC";
            } else if (spoilt && fault == AsciiFault::NoCr) {
                // The frame ends in CR LF, so erasing the byte two from the end drops the CR and
                // keeps the LF.
                frame.erase(frame.size() - 2, 1);
                note = "no CR";
            } else if (spoilt) {
                note = "lower case";
            }
        }
        // Every decoded frame is logged, with an empty reply when nothing was sent.
        log_.Add({text, Bytes(frame.begin(), frame.end()), note});
        if (!frame.empty())
            (void)!write(line_.master, frame.data(), frame.size());
    }
}

}  // namespace Peers
