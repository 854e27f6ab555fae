#include "devices/logger/DeviceGPSImpl.h"

#include "devices/logger/RealToInt.h"

namespace Linkora {

GPSPosition DeviceGPSImpl::GetPosition()
{
    // One hold of the lock over both halves, so that no other request of this
    // library lands between them.
    auto lock = LockDevice();
    GPSPosition position;
    position.Value0 = GetFloat0();
    position.Value1 = GetFloat1();
    return position;
}

int DeviceGPSImpl::GetFloat3AsInt()
{
    return TruncateToInt(GetFloat3());
}

}  // namespace Linkora

