#pragma once
// The data flash of a logger: frames of equal size, read and written whole or
// as 64-byte pieces. Frame f is the page tag 0x80000000 + f; in pieces, piece j
// of frame f is the 64-byte page 0x80000000 + f * (frame size / 64) + j.

#include "devices/DeviceOption.h"
#include "devices/LinkoraApi.h"

namespace Linkora {

class LINKORA_API IDeviceDataFlash : public virtual Common::IRef, public virtual IDeviceOption {
public:
    virtual bool ReservedOperation() = 0;
    // Integer tag 2; 0 when unreadable or not positive.
    virtual int GetFrameCount() = 0;
    // Integer tag 3 in bytes; 0 when unreadable or not one of 64, 512, 1024.
    virtual int GetFrameSize() = 0;
    // False for a frame beyond the count, an unusable geometry, a failed
    // exchange or an absent page. Count and size are those read when the
    // feature was handed out.
    virtual bool ReadFrame(unsigned frame, void* buffer, bool splitFrames) = 0;
    virtual bool WriteFrame(unsigned frame, const void* buffer, bool splitFrames) = 0;
    virtual int GetLastStatus() = 0;

protected:
    ~IDeviceDataFlash() = default;
};

}  // namespace Linkora
