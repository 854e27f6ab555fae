#include "devices/logger/DeviceClockImpl.h"

#include "common/TimeWord.h"

namespace Linkora {

namespace {

const uint32_t kTimeTag = 9;
const uint32_t kClockFlagTag = 5;
const uint32_t kClockCodeTag = 23;

}  // namespace

void DeviceClockImpl::SetTime(const CommonData::DateTime* time)
{
    if (!time)
        return;
    auto lock = LockDevice();
    Requests().WriteInt(kTimeTag, int(CommonData::PackTimeWord(*time)));
}

void DeviceClockImpl::GetTime(CommonData::DateTime* time)
{
    if (!time)
        return;
    int word = 0;
    {
        auto lock = LockDevice();
        word = Requests().IntOr(kTimeTag, 0);
    }
    uint8_t millisecond = time->msecond;
    *time = CommonData::UnpackTimeWord(uint32_t(word));
    time->msecond = millisecond;
}

bool DeviceClockImpl::GetClockFlag()
{
    auto lock = LockDevice();
    return Requests().BitOr(kClockFlagTag, false);
}

uint8_t DeviceClockImpl::GetClockCode()
{
    auto lock = LockDevice();
    return Requests().ByteOr(kClockCodeTag, 0);
}

}  // namespace Linkora
