#pragma once

#include "devices/IDeviceDataFlash.h"
#include "devices/logger/DeviceFeature.h"

namespace Linkora {

class DeviceDataFlashImpl : public virtual Common::RefImpl, public virtual IDeviceDataFlash, private DeviceFeature {
public:
    // Reads and keeps the frame count and size under the device lock.
    explicit DeviceDataFlashImpl(DeviceImpl* device);

    bool ReservedOperation() override { return false; }
    int GetFrameCount() override;
    int GetFrameSize() override;
    bool ReadFrame(unsigned frame, void* buffer, bool splitFrames) override;
    bool WriteFrame(unsigned frame, const void* buffer, bool splitFrames) override;
    int GetLastStatus() override { return LastStatus(); }

private:
    int ReadFrameCount(TagRequests& requests);
    int ReadFrameSize(TagRequests& requests);
    // Frames are exchanged only within a geometry the tag numbers can address.
    bool IsAddressable(unsigned frame) const;
    template <class Transfer>
    bool TransferFrame(unsigned frame, bool splitFrames, Transfer transfer);

    // 0 and 0 when the device reported an unusable geometry.
    int frameCount_ = 0;
    int frameSize_ = 0;
};

}  // namespace Linkora
