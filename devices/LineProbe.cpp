#include "devices/LineProbe.h"

#include "common/InterfacePtr.h"
#include "devices/modbus/ModBusProbe.h"
#include "devices/tag/LowLevelTagImpl.h"
#include "devices/tag/TagNumbers.h"

namespace Linkora {

namespace {

// A quick answer: 4 attempts in place of the usual 51.
const int kProbeRetryCount = 3;

}  // namespace

bool ProbeLine(IDataStream* line, unsigned address, int protocol)
{
    if (protocol == probeTagProtocol) {
        Common::InterfacePtr<LowLevelTagImpl> tag(new LowLevelTagImpl);
        tag->SetStream(line);
        tag->SetRetryCount(kProbeRetryCount);
        int type = 0;
        bool valid = false;
        tag->ReadInt(address, kDeviceTypeTag, &type, &valid);
        return valid;
    }
    if (protocol == probeModBus)
        return ProbeModBus(line, address);
    return false;
}

}  // namespace Linkora
