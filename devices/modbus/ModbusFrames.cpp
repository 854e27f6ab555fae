/*
 * Wraps a PDU in one of three framings and takes it back out. BuildFrame prepends the unit and
 * appends a check (RTU), hex-codes unit, PDU and LRC between ':' and CR LF (ASCII), or prepends a
 * seven-byte header (TCP). ExtractReplyPdu only strips the framing bytes; for ASCII it expects
 * frames already decoded from hex.
 */
#include "devices/modbus/ModbusFrames.h"

#include <cstring>

#include "devices/modbus/ModbusChecks.h"
#include "devices/modbus/ModbusHex.h"
#include "devices/ModbusStatus.h"

namespace Linkora {

namespace {

const int kRtuOverhead = 3;   // unit, two CRC bytes
const int kTcpHeader = 7;     // transaction, protocol, length, unit
const int kAsciiOverhead = 2; // unit and LRC, before the hex coding

}  // namespace

bool IsModbusMode(int mode)
{
    return mode == modbusRtu || mode == modbusAscii || mode == modbusTcp;
}

int BuildFrame(uint8_t unit, uint16_t transaction, int mode, const uint8_t* pdu, int pduLength, uint8_t* frame)
{
    switch (mode) {
    case modbusRtu: {
        frame[0] = unit;
        memcpy(frame + 1, pdu, size_t(pduLength));
        // The CRC covers the unit and the PDU, and its high byte goes first. For pduLength 5, six
        // bytes are checked, the CRC lands in frame[6] and frame[7], and the result is 8.
        uint16_t crc = ModbusCrc16(pduLength + 1, frame);
        frame[pduLength + 1] = uint8_t(crc >> 8);
        frame[pduLength + 2] = uint8_t(crc & 0xFF);
        return pduLength + kRtuOverhead;
    }
    case modbusAscii: {
        // The LRC is computed over binary bytes, so unit, PDU and LRC are assembled here first and
        // only then hex-coded into frame.
        uint8_t body[kMaxPdu + kAsciiOverhead];
        body[0] = unit;
        memcpy(body + 1, pdu, size_t(pduLength));
        body[pduLength + 1] = ModbusLrc(pduLength + 1, body);
        frame[0] = ':';
        int text = HexEncode(pduLength + kAsciiOverhead, body, reinterpret_cast<char*>(frame + 1));
        frame[text + 1] = '\r';
        frame[text + 2] = '\n';
        // ':' plus the text plus CR LF. For pduLength 5 the body is 7 bytes, giving 14 characters
        // and a 17-byte frame.
        return text + 3;
    }
    case modbusTcp: {
        frame[0] = uint8_t(transaction >> 8);
        frame[1] = uint8_t(transaction & 0xFF);
        // A protocol identifier of 0.
        frame[2] = 0;
        frame[3] = 0;
        // The length field counts the unit byte as well as the PDU; pduLength 5 gives 0x0006.
        frame[4] = uint8_t((pduLength + 1) >> 8);
        frame[5] = uint8_t((pduLength + 1) & 0xFF);
        frame[6] = unit;
        memcpy(frame + kTcpHeader, pdu, size_t(pduLength));
        return pduLength + kTcpHeader;
    }
    default:
        return modbusBadMode;
    }
}

int ReplyOverhead(int mode)
{
    switch (mode) {
    case modbusRtu: return kRtuOverhead;
    case modbusAscii: return kAsciiReplyLength;
    case modbusTcp: return kTcpHeader;
    default: return -1;
    }
}

int ExtractReplyPdu(int mode, const uint8_t* frame, int frameLength, uint8_t* pdu)
{
    int start = 0;
    int length = 0;
    switch (mode) {
    case modbusRtu:
        start = 1;
        // An 8-byte RTU reply yields the 5 PDU bytes at offset 1, dropping the unit and both CRC
        // bytes.
        length = frameLength - kRtuOverhead;
        break;
    case modbusAscii:
        start = 1;
        length = frameLength - kAsciiOverhead;
        break;
    case modbusTcp:
        start = kTcpHeader;
        length = frameLength - kTcpHeader;
        break;
    default:
        return modbusBadMode;
    }
    // A frame no longer than its framing, or a PDU that would overflow kMaxPdu, is rejected before
    // anything is copied.
    if (length <= 0)
        return modbusBadFrame;
    if (length > kMaxPdu)
        return modbusBadFrame;
    memcpy(pdu, frame + start, size_t(length));
    return length;
}

}  // namespace Linkora
