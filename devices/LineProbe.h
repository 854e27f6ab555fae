#pragma once
// Whether a device answers on a line. Above both protocols, so that the stream
// that offers Probe includes none of them.

#include "devices/IDataStream.h"

namespace Linkora {

// Asks for a device at `address` with `protocol` (ProbeProtocol); the caller
// holds the line and has just reopened it.
bool ProbeLine(IDataStream* line, unsigned address, int protocol);

}  // namespace Linkora
