/*
 * The Modbus serial master. Each public read or write builds a request PDU, passes it to Exchange,
 * and parses the reply PDU into shorts, ints, floats or bits. Exchange frames the PDU for the
 * current mode and holds a serial line's lock while it settles the line, purges, writes and
 * receives. It then checks the reply's unit. A reply that never comes is recorded on the line, so
 * the next Exchange on that line first drains it. Every write reply must echo the address and the
 * value or count.
 */
#include "devices/modbus/ModBusLowLevelImpl.h"

#include <chrono>
#include <cstring>
#include <mutex>

#include "devices/ModBusLowLevelFactory.h"
#include "devices/ModbusStatus.h"
#include "devices/StopScope.h"
#include "devices/modbus/ModBusDrain.h"
#include "devices/modbus/ModBusReceivers.h"
#include "devices/modbus/ModBusWaits.h"
#include "devices/modbus/ModbusFrames.h"
#include "devices/modbus/ModbusPdu.h"
#include "devices/modbus/RegisterWords.h"
#include "devices/stream/ISerialLine.h"

namespace Linkora {

namespace {

const int kDefaultBaudRate = 9600;
// A single-coil write sends 0xFF00 for on and 0 for off, and the reply must echo the same word.
const uint16_t kCoilOn = 0xFF00;

// A stream of another kind than a serial line has nothing to hold.
std::unique_lock<std::recursive_mutex> HoldLine(IDataStream* stream)
{
    // The returned lock holds the line's recursive mutex until it goes out of scope. An empty lock
    // owns nothing, so other streams are not serialised here.
    if (auto* line = dynamic_cast<ISerialLine*>(stream))
        return line->HoldLine();
    return std::unique_lock<std::recursive_mutex>();
}

// After a request on the line went unanswered, whichever master sends next
// waits for the line to fall quiet: the late reply must not answer it.
void SettleLine(IDataStream* stream, int replyTimeout)
{
    auto* line = dynamic_cast<ISerialLine*>(stream);
    std::chrono::steady_clock::time_point unanswered;
    // Only a serial line with a recorded unanswered request is drained, with the quiet time set to
    // the reply wait. Example: replyTimeout 1 at 1000 ms per reply second waits for 2000 ms of
    // silence, or gives up 4000 ms after the unanswered time.
    if (line && line->TakeUnanswered(unanswered))
        DrainLine(stream, ReplyWait(replyTimeout), unanswered);
}

// Stamps the line with the current time, so that the next request's SettleLine counts the quiet
// from it.
void NoteUnanswered(IDataStream* stream)
{
    if (auto* line = dynamic_cast<ISerialLine*>(stream))
        line->NoteUnanswered(std::chrono::steady_clock::now());
}

}  // namespace

IModBusLowLevel* ModBusLowLevelFactory::CreateInstance(const CommonData::MB_SERIAL_INFO& info, IDataStream* stream)
{
    // Each setting from `info` goes through its setter. SetMode's status is dropped, so an invalid
    // mode leaves the constructor's RTU mode in place.
    auto* master = new ModBusLowLevelImpl;
    master->SetPollInterval(info.pollInterval);
    master->SetFrameTimeout(info.frameTimeout);
    master->SetMode(info.mode);
    master->SetReplyTimeout(info.replyTimeout);
    master->SetStream(stream);
    return master;
}

ModBusLowLevelImpl::ModBusLowLevelImpl()
{
    // A new master starts as RTU at 9600 baud until its setters change it.
    FillSerialInfo(modbusRtu, kDefaultBaudRate, info_);
}

int ModBusLowLevelImpl::SetMode(int mode)
{
    // An invalid mode is rejected and the current mode is kept.
    if (!IsModbusMode(mode))
        return modbusBadMode;
    info_.mode = uint8_t(mode);
    return 0;
}

int ModBusLowLevelImpl::Exchange(uint8_t unit, const uint8_t* request, int requestLength, int expectedPdu,
                                 uint8_t* reply)
{
    IDataStream* stream = stream_.Get();
    const int mode = info_.mode;
    uint8_t frame[kMaxFrame];
    // A request that cannot be framed fails with BuildFrame's status before the stream or the stop
    // request is checked.
    int frameLength = BuildFrame(unit, 0, mode, request, requestLength, frame);
    if (frameLength < 0)
        return frameLength;
    // Without a stream, the call fails as if no reply had come.
    if (!stream)
        return modbusNoReply;
    // Neither the wait for a quiet line nor the reply wait of a request keeps
    // a stopped thread.
    if (StopRequested())
        return modbusStopped;

    // The lock, where there is one, lasts until Exchange returns. Settling, writing and receiving
    // are therefore one step for every master that shares the serial line.
    auto line = HoldLine(stream);
    // A late reply to an earlier request must not answer this one.
    SettleLine(stream, info_.replyTimeout);
    stream->Purge();
    unsigned put = 0;
    stream->Write(frame, unsigned(frameLength), &put);

    uint8_t received[kRtuBuffer];
    int length = 0;
    // RTU reads up to the expected reply size, which is the mode's overhead plus expectedPdu.
    // ASCII reads until its frame ends, so it needs no size.
    if (mode == modbusRtu)
        length = ReceiveRtu(stream, info_, ReplyOverhead(mode) + expectedPdu, received);
    else if (mode == modbusAscii)
        length = ReceiveAscii(stream, info_, received);
    else
        return modbusBadMode;  // no reply reader for TCP
    // The caller hears of the failure at once; the reply may still come, so
    // the next request on the line first waits for quiet.
    if (length == modbusNoReply)
        NoteUnanswered(stream);
    // Only modbusNoReply marks the line. A bad frame or CRC returns its status, and the next
    // request does not drain first.
    if (length < 0)
        return length;
    // The first received byte is the unit address. A reply from another unit is a bad frame, not
    // this request's answer.
    if (received[0] != unit)
        return modbusBadFrame;
    return ExtractReplyPdu(mode, received, length, reply);
}

int ModBusLowLevelImpl::ReadWords(uint8_t code, uint8_t unit, uint16_t address, int count,
                                  std::vector<uint16_t>& words)
{
    // A count above kMaxReadRegisters is refused before anything is sent.
    if (count > kMaxReadRegisters)
        return modbusBadRequest;
    uint8_t request[kMaxPdu];
    int requestLength = BuildReadRequest(code, address, uint16_t(count), request);
    uint8_t reply[kMaxPdu];
    // The expected PDU size for `count` registers sets how many bytes the RTU receiver waits for.
    int length = Exchange(unit, request, requestLength, ExpectedReplyPdu(code, uint16_t(count)), reply);
    if (length < 0)
        return length;
    uint16_t values[kMaxPdu / 2] = {};
    int byteCount = 0;
    int status = ParseRegistersReply(code, reply, length, &byteCount, values);
    if (status != 0)
        return status;
    // Registers the reply did not carry read as 0.
    words.assign(values, values + count);
    return 0;
}

int ModBusLowLevelImpl::ExchangeWrite(uint8_t code, uint8_t unit, const uint8_t* request, int requestLength,
                                      uint16_t address, uint16_t echo)
{
    if (requestLength < 0)
        return requestLength;
    uint8_t reply[kMaxPdu];
    // A write's reply has the same length whatever was written.
    int length = Exchange(unit, request, requestLength, ExpectedReplyPdu(code, 1), reply);
    if (length < 0)
        return length;
    uint16_t echoedAddress = 0;
    uint16_t echoed = 0;
    int status = ParseWriteReply(code, reply, length, &echoedAddress, &echoed);
    if (status != 0)
        return status;
    // Single writes echo the value written, and multiple writes echo the count. Example: writing 3
    // registers at address 100 needs the echo pair 100 and 3; any other pair gives
    // modbusEchoMismatch.
    return echoedAddress == address && echoed == echo ? 0 : modbusEchoMismatch;
}

int ModBusLowLevelImpl::WriteSingle(uint8_t code, uint8_t unit, uint16_t address, uint16_t value)
{
    uint8_t request[kMaxPdu];
    int requestLength = BuildWriteSingleRequest(code, address, value, request);
    return ExchangeWrite(code, unit, request, requestLength, address, value);
}

int ModBusLowLevelImpl::WriteWords(uint8_t unit, uint16_t address, const std::vector<uint16_t>& words)
{
    // A vector above kMaxWriteRegisters is refused before anything is sent.
    if (words.size() > size_t(kMaxWriteRegisters))
        return modbusBadRequest;
    const uint16_t count = uint16_t(words.size());
    uint8_t request[kMaxPdu];
    int requestLength = BuildWriteRegistersRequest(address, count, words.data(), request);
    // The echo to check is the register count.
    return ExchangeWrite(fnWriteMultipleRegisters, unit, request, requestLength, address, count);
}

template <class T>
int ModBusLowLevelImpl::WriteAs(uint8_t unit, uint16_t address, uint16_t count, const std::vector<T>& values)
{
    // A vector shorter than `count` is refused, and only the first `count` values are written.
    if (values.size() < count)
        return modbusBadRequest;
    return WriteWords(unit, address, ToWords(values, count));
}

int ModBusLowLevelImpl::ReadBits(uint8_t code, uint8_t unit, uint16_t address, uint16_t count, std::vector<bool>& bits)
{
    if (count > kMaxReadBits)
        return modbusBadRequest;
    uint8_t request[kMaxPdu];
    int requestLength = BuildReadRequest(code, address, count, request);
    uint8_t reply[kMaxPdu];
    int length = Exchange(unit, request, requestLength, ExpectedReplyPdu(code, count), reply);
    if (length < 0)
        return length;
    uint8_t bytes[kMaxPdu];
    int byteCount = 0;
    int status = ParseBitsReply(code, reply, length, &byteCount, bytes);
    if (status != 0)
        return status;
    // Only the bytes that arrived are unpacked; bits beyond them read false.
    bits.assign(count, false);
    // Bits are packed least significant first: bit j of byte k is bit 8k+j. Example: count 10 with
    // bytes 0x05, 0x02 gives true at bits 0, 2 and 9, and false everywhere else.
    for (int k = 0; k < byteCount && 8 * k < count; ++k) {
        for (int j = 0; j < 8 && 8 * k + j < count; ++j)
            bits[size_t(8 * k + j)] = (bytes[k] >> j) & 1;
    }
    // Success returns the number of data bytes the reply carried, not 0.
    return byteCount;
}

// ---- register reads --------------------------------------------------------

template <class T>
int ModBusLowLevelImpl::ReadAs(uint8_t code, uint8_t unit, uint16_t address, uint16_t count, std::vector<T>& values)
{
    std::vector<uint16_t> words;
    // All `count` values are read in one request of count * WordsPer<T>() registers.
    int status = ReadWords(code, unit, address, count * WordsPer<T>(), words);
    if (status < 0)
        return status;
    // After the resize, the output holds exactly `count` values, whatever it held before.
    values.resize(count);
    // Value i is decoded from the words that start at i * WordsPer<T>().
    for (size_t i = 0; i < count; ++i)
        values[i] = FromWords<T>(words.data() + i * WordsPer<T>());
    return 0;
}

int ModBusLowLevelImpl::ReadInputRegister(uint8_t unit, uint16_t address, short* value)
{
    // Single-value reads pass ReadOne the matching multi-value reader as a member pointer, so the
    // call still dispatches virtually.
    return ReadOne(this, &IModBusLowLevel::ReadInputRegisters, unit, address, value);
}

int ModBusLowLevelImpl::ReadInputInt(uint8_t unit, uint16_t address, int* value)
{
    return ReadOne(this, &IModBusLowLevel::ReadInputInts, unit, address, value);
}

int ModBusLowLevelImpl::ReadInputFloat(uint8_t unit, uint16_t address, float* value)
{
    return ReadOne(this, &IModBusLowLevel::ReadInputFloats, unit, address, value);
}

int ModBusLowLevelImpl::ReadHoldingRegister(uint8_t unit, uint16_t address, short* value)
{
    return ReadOne(this, &IModBusLowLevel::ReadHoldingRegisters, unit, address, value);
}

int ModBusLowLevelImpl::ReadHoldingInt(uint8_t unit, uint16_t address, int* value)
{
    return ReadOne(this, &IModBusLowLevel::ReadHoldingInts, unit, address, value);
}

int ModBusLowLevelImpl::ReadHoldingFloat(uint8_t unit, uint16_t address, float* value)
{
    return ReadOne(this, &IModBusLowLevel::ReadHoldingFloats, unit, address, value);
}

int ModBusLowLevelImpl::ReadInputRegisters(uint8_t unit, uint16_t address, uint16_t count, std::vector<short>& values)
{
    return ReadAs(fnReadInputRegisters, unit, address, count, values);
}

int ModBusLowLevelImpl::ReadInputInts(uint8_t unit, uint16_t address, uint16_t count, std::vector<int>& values)
{
    return ReadAs(fnReadInputRegisters, unit, address, count, values);
}

int ModBusLowLevelImpl::ReadInputFloats(uint8_t unit, uint16_t address, uint16_t count, std::vector<float>& values)
{
    return ReadAs(fnReadInputRegisters, unit, address, count, values);
}

int ModBusLowLevelImpl::ReadHoldingRegisters(uint8_t unit, uint16_t address, uint16_t count,
                                             std::vector<short>& values)
{
    return ReadAs(fnReadHoldingRegisters, unit, address, count, values);
}

int ModBusLowLevelImpl::ReadHoldingInts(uint8_t unit, uint16_t address, uint16_t count, std::vector<int>& values)
{
    return ReadAs(fnReadHoldingRegisters, unit, address, count, values);
}

int ModBusLowLevelImpl::ReadHoldingFloats(uint8_t unit, uint16_t address, uint16_t count, std::vector<float>& values)
{
    return ReadAs(fnReadHoldingRegisters, unit, address, count, values);
}

// ---- register writes -------------------------------------------------------

int ModBusLowLevelImpl::WriteHoldingRegister(uint8_t unit, uint16_t address, short value)
{
    // The short goes out as its 16-bit pattern, so -1 is sent as 0xFFFF, and the echo is compared
    // with that same pattern.
    return WriteSingle(fnWriteSingleRegister, unit, address, uint16_t(value));
}

int ModBusLowLevelImpl::WriteHoldingInt(uint8_t unit, uint16_t address, int value)
{
    // Even a single int is sent as a multiple-register request, after ToWords turns it into
    // registers.
    return WriteWords(unit, address, ToWords(std::vector<int>{value}, 1));
}

int ModBusLowLevelImpl::WriteHoldingFloat(uint8_t unit, uint16_t address, float value)
{
    return WriteWords(unit, address, ToWords(std::vector<float>{value}, 1));
}

int ModBusLowLevelImpl::WriteHoldingRegisters(uint8_t unit, uint16_t address, uint16_t count,
                                              const std::vector<short>& values)
{
    return WriteAs(unit, address, count, values);
}

int ModBusLowLevelImpl::WriteHoldingInts(uint8_t unit, uint16_t address, uint16_t count,
                                         const std::vector<int>& values)
{
    return WriteAs(unit, address, count, values);
}

int ModBusLowLevelImpl::WriteHoldingFloats(uint8_t unit, uint16_t address, uint16_t count,
                                           const std::vector<float>& values)
{
    return WriteAs(unit, address, count, values);
}

// ---- bits ------------------------------------------------------------------

int ModBusLowLevelImpl::ReadDiscreteInputs(uint8_t unit, uint16_t address, uint16_t count, std::vector<bool>& bits)
{
    return ReadBits(fnReadDiscreteInputs, unit, address, count, bits);
}

int ModBusLowLevelImpl::ReadCoils(uint8_t unit, uint16_t address, uint16_t count, std::vector<bool>& bits)
{
    return ReadBits(fnReadCoils, unit, address, count, bits);
}

int ModBusLowLevelImpl::WriteCoil(uint8_t unit, uint16_t address, bool on)
{
    return WriteSingle(fnWriteSingleCoil, unit, address, on ? kCoilOn : 0);
}

int ModBusLowLevelImpl::WriteCoils(uint8_t unit, uint16_t address, uint16_t count, const std::vector<bool>& bits)
{
    // A vector shorter than `count`, or a count above kMaxWriteCoils, is refused before anything
    // is sent.
    if (bits.size() < count || count > kMaxWriteCoils)
        return modbusBadRequest;
    const int byteCount = CoilByteCount(count);
    uint8_t packed[kMaxPdu] = {};
    // Coils are packed least significant bit first. Example: count 10 with coils 0 and 9 on gives
    // the bytes 0x01, 0x02.
    for (int i = 0; i < count; ++i) {
        if (bits[size_t(i)])
            packed[i / 8] = uint8_t(packed[i / 8] | 1 << (i % 8));
    }
    uint8_t request[kMaxPdu];
    int requestLength = BuildWriteCoilsRequest(address, count, uint8_t(byteCount), packed, request);
    // The reply must echo the address and the coil count.
    return ExchangeWrite(fnWriteMultipleCoils, unit, request, requestLength, address, count);
}

}  // namespace Linkora
