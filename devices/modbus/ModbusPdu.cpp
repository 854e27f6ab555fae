/*
 * Builds request PDUs and checks reply PDUs for the master's function codes, using big-endian
 * 16-bit fields. Builders for multiple writes reuse the five-byte read layout and then append a
 * byte count and data. Read-reply parsers share one check of the function code and the byte count,
 * and they write outputs only after that check passes.
 */
#include "devices/modbus/ModbusPdu.h"

#include <cstring>

#include "devices/modbus/ModbusFrames.h"
#include "devices/ModbusStatus.h"

namespace Linkora {

namespace {

// High byte first, as every address, count and register travels.
void PutU16(uint8_t* at, uint16_t value)
{
    at[0] = uint8_t(value >> 8);
    at[1] = uint8_t(value & 0xFF);
}

uint16_t GetU16(const uint8_t* at)
{
    return uint16_t(at[0] << 8 | at[1]);
}

const int kRequestHeader = 5;    // code, address, count or value
const int kWriteManyHeader = 6;  // code, address, count, byte count
const int kReplyHeader = 2;      // code, byte count

// The reply's code and, for reads, its byte count against what arrived.
int CheckReadReply(uint8_t code, const uint8_t* pdu, int length, int* byteCount)
{
    // An empty reply is a bad frame; a reply carrying any other code counts as the wrong function.
    if (length < 1 || pdu[0] != code)
        return length < 1 ? modbusBadFrame : modbusWrongFunction;
    // The declared byte count must fit in what arrived after the code and count bytes. With length
    // 7, a byte count of 5 passes and 6 fails.
    if (length < kReplyHeader || pdu[1] > length - kReplyHeader)
        return modbusBadFrame;
    *byteCount = pdu[1];
    return 0;
}

}  // namespace

int CoilByteCount(uint16_t count)
{
    // The count is rounded up to whole bytes, so 10 coils give 17 / 8 = 2.
    return (int(count) + 7) / 8;
}

int BuildReadRequest(uint8_t code, uint16_t address, uint16_t count, uint8_t* pdu)
{
    pdu[0] = code;
    PutU16(pdu + 1, address);
    PutU16(pdu + 3, count);
    return kRequestHeader;
}

int BuildWriteSingleRequest(uint8_t code, uint16_t address, uint16_t value, uint8_t* pdu)
{
    // Single writes share the five-byte layout, with the value where a read puts its count.
    return BuildReadRequest(code, address, value, pdu);
}

int BuildWriteCoilsRequest(uint16_t address, uint16_t count, uint8_t byteCount, const uint8_t* coils, uint8_t* pdu)
{
    // Checked before anything is written; a byteCount of 250 gives a 256-byte PDU, which still
    // fits.
    if (count > kMaxWriteCoils || kWriteManyHeader + byteCount > kMaxPdu)
        return modbusBadRequest;
    // Writes code, address and count, then byte 5 takes the byte count.
    BuildReadRequest(fnWriteMultipleCoils, address, count, pdu);
    pdu[5] = byteCount;
    memcpy(pdu + kWriteManyHeader, coils, byteCount);
    return kWriteManyHeader + byteCount;
}

int BuildWriteRegistersRequest(uint16_t address, uint16_t count, const uint16_t* values, uint8_t* pdu)
{
    if (count > kMaxWriteRegisters)
        return modbusBadRequest;
    BuildReadRequest(fnWriteMultipleRegisters, address, count, pdu);
    // At most 125 registers gives 250 bytes, which fits the one-byte field.
    pdu[5] = uint8_t(2 * count);
    for (int i = 0; i < count; ++i)
        PutU16(pdu + kWriteManyHeader + 2 * i, values[i]);
    return kWriteManyHeader + 2 * count;
}

int ExpectedReplyPdu(uint8_t code, uint16_t count)
{
    switch (code) {
    case fnReadHoldingRegisters:
    // Code, byte count and two bytes per register: 10 registers expect 22 bytes.
    case fnReadInputRegisters: return 2 * count + 2;
    case fnReadCoils:
    case fnReadDiscreteInputs: return count + 3;
    // Single and multiple writes echo code, address and value or count: five bytes.
    default: return 5;
    }
}

int ParseBitsReply(uint8_t code, const uint8_t* pdu, int length, int* byteCount, uint8_t* bytes)
{
    int count = 0;
    int status = CheckReadReply(code, pdu, length, &count);
    if (status != 0)
        return status;
    *byteCount = count;
    memcpy(bytes, pdu + kReplyHeader, size_t(count));
    return 0;
}

int ParseRegistersReply(uint8_t code, const uint8_t* pdu, int length, int* byteCount, uint16_t* values)
{
    int count = 0;
    int status = CheckReadReply(code, pdu, length, &count);
    if (status != 0)
        return status;
    *byteCount = count;
    // An odd byte count leaves its last byte unread.
    for (int i = 0; i < count / 2; ++i)
        values[i] = GetU16(pdu + kReplyHeader + 2 * i);
    return 0;
}

int ParseWriteReply(uint8_t code, const uint8_t* pdu, int length, uint16_t* address, uint16_t* valueOrCount)
{
    if (length < 1)
        return modbusBadFrame;
    if (pdu[0] != code)
        return modbusWrongFunction;
    // The echo must hold all five bytes before address and value are read.
    if (length < kRequestHeader)
        return modbusBadFrame;
    *address = GetU16(pdu + 1);
    *valueOrCount = GetU16(pdu + 3);
    return 0;
}

}  // namespace Linkora
