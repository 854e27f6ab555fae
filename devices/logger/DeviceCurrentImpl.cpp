#include "devices/logger/DeviceCurrentImpl.h"

namespace Linkora {

void DeviceCurrentImpl::SetByte13(int value)
{
    // Only positive values are settings; the tag takes their low 8 bits.
    if (value <= 0)
        return;
    Locked()->WriteByte(13, uint8_t(value & 0xFF));
}

}  // namespace Linkora
