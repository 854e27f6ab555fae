/*
 * Reads integers 50 to 52 of the refueller as floats, writes floats to them through TruncateToInt,
 * and resets a channel by writing the channel selector and then the reset command while holding
 * the lock once.
 */
#include "devices/logger/DeviceRefuellerImpl.h"

#include "devices/logger/RealToInt.h"
#include "devices/tag/TagNumbers.h"

namespace Linkora {

float DeviceRefuellerImpl::RealOf(uint32_t number)
{
    return float(Locked()->IntOr(number, 0));
}

void DeviceRefuellerImpl::SetReal(uint32_t number, float value)
{
    Locked()->WriteInt(number, TruncateToInt(value));
}

void DeviceRefuellerImpl::ResetChannel(int channel)
{
    // Selector and command within one hold of the lock.
    auto lock = LockDevice();
    TagRequests requests = Requests();
    requests.WriteByte(kChannelSelectorByte, uint8_t(channel));
    requests.WriteByte(kCommandByte, kResetChannelCommand);
}

}  // namespace Linkora
