#pragma once
// Status codes of the Modbus layer: every failure is a negative int, passed
// unchanged from the framing through the master to its callers.

namespace Linkora {

enum ModbusStatus : int {
    modbusBadFrame = -1,        // wrong CRC or LRC, malformed ASCII, a reply that does not fit its request
    modbusNoReply = -20,        // nothing arrived within the reply wait
    modbusBadRequest = -21,     // a request beyond one PDU, or values fewer than the count; nothing sent
    modbusEchoMismatch = -10,   // a write reply echoes another address, value or count
    modbusBadMode = -14,        // framing mode other than RTU, ASCII, TCP; also any exchange in TCP
    modbusWrongFunction = -15,  // the reply's function code differs (exception replies included)
    modbusStopped = -22,        // the thread was asked to stop (StopScope); nothing sent
};

// Hex coding: an odd, too short or too long text.
const int kHexBadLength = -2;

}  // namespace Linkora
