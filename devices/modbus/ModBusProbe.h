#pragma once
// The Modbus side of a stream's probe: whether a Modbus slave answers at the
// unit address formed by the low 8 bits of `address` (input register 1 reads
// at least 1). Runs under the stream's lock, on a freshly reopened port.

#include "devices/IDataStream.h"

namespace Linkora {

bool ProbeModBus(IDataStream* stream, unsigned address);

}  // namespace Linkora
