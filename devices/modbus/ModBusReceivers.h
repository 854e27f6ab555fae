#pragma once
// The two reply receivers of the master. Each returns the number of bytes of
// the received frame in `frame` (RTU: as received; ASCII: decoded unit, PDU
// and LRC) or a negative status (ModbusStatus).

#include <cstdint>

#include "devices/IDataStream.h"
#include "devices/MBSerialInfo.h"

namespace Linkora {

// The RTU receiver's buffer: nothing is kept beyond it.
const int kRtuBuffer = 520;

// Up to `expected` bytes (at most kRtuBuffer) into `frame`, CRC checked.
int ReceiveRtu(IDataStream* stream, const CommonData::MB_SERIAL_INFO& info, int expected, uint8_t* frame);

// One ":"-framed text, decoded into `frame` (kMaxPdu + 2 bytes), LRC checked.
int ReceiveAscii(IDataStream* stream, const CommonData::MB_SERIAL_INFO& info, uint8_t* frame);

}  // namespace Linkora
