#include "devices/modbus/ModBusProbe.h"

namespace Linkora {

// No Modbus master is built into the library yet, so no Modbus slave can be
// found; the master's register read takes this place once it exists.
bool ProbeModBus(IDataStream*, unsigned)
{
    return false;
}

}  // namespace Linkora
