#pragma once
// The three frame formats around a PDU: RTU (unit, PDU, CRC), ASCII (":",
// hexadecimal text of unit, PDU, LRC, CR LF) and TCP (seven-byte header).

#include <cstdint>

namespace Linkora {

enum ModbusMode : int {
    modbusRtu = 0,
    modbusAscii = 1,
    modbusTcp = 2,
};

// A PDU never exceeds this; requests and replies are built and parsed in it.
const int kMaxPdu = 256;
// The longest frame: an ASCII frame of a whole PDU.
const int kMaxFrame = 2 * (kMaxPdu + 2) + 3;
// What an ASCII reply is expected to be long, whatever its PDU.
const int kAsciiReplyLength = 512;

bool IsModbusMode(int mode);

// Writes the frame of `pdu` (pduLength ≤ kMaxPdu) into `frame` (kMaxFrame
// bytes) and returns its length; modbusBadMode for another mode.
int BuildFrame(uint8_t unit, uint16_t transaction, int mode, const uint8_t* pdu, int pduLength, uint8_t* frame);

// The bytes a reply adds to its PDU: 3 (RTU), kAsciiReplyLength (ASCII, the
// whole expected length), 7 (TCP); -1 for another mode.
int ReplyOverhead(int mode);

// Copies the PDU of a received frame (RTU: unit, PDU, CRC; ASCII: the decoded
// unit, PDU, LRC; TCP: header, PDU) into `pdu` (kMaxPdu bytes) and returns its
// length; nothing is copied when the result is 0 or less.
int ExtractReplyPdu(int mode, const uint8_t* frame, int frameLength, uint8_t* pdu);

}  // namespace Linkora
