#pragma once
// Request PDUs of the function codes the master uses (1 to 6, 15, 16), the
// reply length each expects, and the checks of their replies. Addresses,
// counts and register values travel high byte first.

#include <cstdint>

namespace Linkora {

enum ModbusFunction : uint8_t {
    fnReadCoils = 1,
    fnReadDiscreteInputs = 2,
    fnReadHoldingRegisters = 3,
    fnReadInputRegisters = 4,
    fnWriteSingleCoil = 5,
    fnWriteSingleRegister = 6,
    fnWriteMultipleCoils = 15,
    fnWriteMultipleRegisters = 16,
};

// What one PDU holds: a read of registers gets 2 bytes each back after code
// and byte count, a write of registers sends them after six header bytes.
const int kMaxReadRegisters = 127;
const int kMaxWriteRegisters = 125;
const int kMaxWriteCoils = 2000;
// A reply's byte count is one byte, and the bytes fit the PDU after it.
const int kMaxReadBits = 2000;

// Coils packed into bytes for code 15: count / 8 rounded up.
int CoilByteCount(uint16_t count);

// Each builder writes into `pdu` (kMaxPdu bytes) and returns the PDU length.
int BuildReadRequest(uint8_t code, uint16_t address, uint16_t count, uint8_t* pdu);
int BuildWriteSingleRequest(uint8_t code, uint16_t address, uint16_t value, uint8_t* pdu);
// modbusBadRequest when `count` coils exceed one PDU; nothing written.
int BuildWriteCoilsRequest(uint16_t address, uint16_t count, uint8_t byteCount, const uint8_t* coils, uint8_t* pdu);
// modbusBadRequest when `count` registers exceed one PDU; nothing written.
int BuildWriteRegistersRequest(uint16_t address, uint16_t count, const uint16_t* values, uint8_t* pdu);

// The PDU length of the reply a request expects (the receiver adds the
// framing's overhead); a bit read counts one byte per bit asked for.
int ExpectedReplyPdu(uint8_t code, uint16_t count);

// Reply checks over a received PDU of `length` bytes. Each returns 0 or a
// status: modbusWrongFunction for another code (exception replies included),
// modbusBadFrame for a reply shorter than its fields or its byte count.
// Outputs are written only on success.
int ParseBitsReply(uint8_t code, const uint8_t* pdu, int length, int* byteCount, uint8_t* bytes);
// `values` receives byteCount / 2 registers (none for 0 or 1).
int ParseRegistersReply(uint8_t code, const uint8_t* pdu, int length, int* byteCount, uint16_t* values);
int ParseWriteReply(uint8_t code, const uint8_t* pdu, int length, uint16_t* address, uint16_t* valueOrCount);

}  // namespace Linkora
