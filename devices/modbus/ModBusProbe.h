#pragma once
// The Modbus side of a stream's probe: whether a Modbus slave answers at the
// unit address formed by the low 8 bits of `address` (input register 1 reads
// at least 1). Runs under the stream's lock, on a freshly reopened port.

#include "devices/IDataStream.h"
#include "devices/IModBusLowLevel.h"
#include "devices/MBSerialInfo.h"

namespace Linkora {

bool ProbeModBus(IDataStream* stream, unsigned address);

// The RTU settings of the stream's baud rate.
CommonData::MB_SERIAL_INFO SerialInfoOf(IDataStream* stream);

// Input register 1 of the unit, as a signed value; -1 when it cannot be read.
// Above 0 means a Modbus device is there.
short ReadPresence(IModBusLowLevel* master, unsigned address);

}  // namespace Linkora
