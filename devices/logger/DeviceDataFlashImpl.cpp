/*
 * Reads and writes fixed-size data-flash frames as tag pages. The constructor reads the frame
 * count and size once under the device lock and keeps them only if they pass the checks. ReadFrame
 * and WriteFrame use that cached geometry through TransferFrame, which maps a frame number onto
 * one page tag or onto consecutive 64-byte page tags. GetFrameCount and GetFrameSize ask the
 * device again on every call instead of returning the cached values.
 */
#include "devices/logger/DeviceDataFlashImpl.h"

#include <cstdint>

namespace Linkora {

namespace {

const uint32_t kFrameCountTag = 2;
const uint32_t kFrameSizeTag = 3;
const unsigned kPieceSize = 64;
// Frame tags run from 0x80000000 to 0xFFFFFFFF.
const uint64_t kFrameTagSpace = 0x80000000u;

bool IsFrameSize(int size)
{
    // Only these three sizes have a page type, so any other reported size reads as 0.
    return size == 64 || size == 512 || size == 1024;
}

TagType PageType(int frameSize)
{
    // Assumes IsFrameSize has already passed, because any size other than 64 or 512 maps to the
    // 1024 page.
    return frameSize == 64 ? tagPage64 : frameSize == 512 ? tagPage512 : tagPage1024;
}

}  // namespace

DeviceDataFlashImpl::DeviceDataFlashImpl(DeviceImpl* device) : DeviceFeature(device)
{
    auto lock = LockDevice();
    TagRequests requests = Requests();
    int count = ReadFrameCount(requests);
    int size = ReadFrameSize(requests);
    // Numbers from the device are checked before anything is sized or
    // addressed by them.
    if (count > 0 && size > 0 && uint64_t(count) * (size / kPieceSize) <= kFrameTagSpace) {
        // For example, 1000 frames of 512 bytes need 1000*8 = 8000 piece tags, which fits. If the
        // check fails, both fields stay 0 and no frame is addressable.
        frameCount_ = count;
        frameSize_ = size;
    }
}

int DeviceDataFlashImpl::ReadFrameCount(TagRequests& requests)
{
    int count = requests.IntOr(kFrameCountTag, 0);
    return count > 0 ? count : 0;
}

int DeviceDataFlashImpl::ReadFrameSize(TagRequests& requests)
{
    int size = requests.IntOr(kFrameSizeTag, 0);
    return IsFrameSize(size) ? size : 0;
}

int DeviceDataFlashImpl::GetFrameCount()
{
    auto lock = LockDevice();
    TagRequests requests = Requests();
    return ReadFrameCount(requests);
}

int DeviceDataFlashImpl::GetFrameSize()
{
    auto lock = LockDevice();
    TagRequests requests = Requests();
    return ReadFrameSize(requests);
}

bool DeviceDataFlashImpl::IsAddressable(unsigned frame) const
{
    return frameSize_ != 0 && frame < unsigned(frameCount_);
}

// Runs `transfer(type, tag, offset)` for the whole frame, or for its 64-byte
// pieces until one fails; the result is that of the last transfer made.
template <class Transfer>
bool DeviceDataFlashImpl::TransferFrame(unsigned frame, bool splitFrames, Transfer transfer)
{
    auto lock = LockDevice();
    if (!IsAddressable(frame))
        return false;
    // A 64-byte frame is already a single piece. An unsplit frame is one page of the frame size,
    // tagged by the frame number alone.
    if (frameSize_ == int(kPieceSize) || !splitFrames)
        return transfer(PageType(frameSize_), kDataFlashTagBase + frame, 0u);
    // For example, a 1024-byte frame is 16 pieces, so frame 3 uses tags base+48 to base+63 at
    // offsets 0, 64, ..., 960.
    unsigned pieces = unsigned(frameSize_) / kPieceSize;
    bool done = false;
    for (unsigned piece = 0; piece < pieces; ++piece) {
        done = transfer(tagPage64, kDataFlashTagBase + frame * pieces + piece, piece * kPieceSize);
        if (!done)
            break;
    }
    return done;
}

bool DeviceDataFlashImpl::ReadFrame(unsigned frame, void* buffer, bool splitFrames)
{
    auto* bytes = static_cast<uint8_t*>(buffer);
    return TransferFrame(frame, splitFrames, [&](TagType type, uint32_t tag, unsigned offset) {
        // Requests() is built inside the lambda, so the request runs within the lock that
        // TransferFrame holds.
        return Requests().ReadPage(type, tag, bytes + offset);
    });
}

bool DeviceDataFlashImpl::WriteFrame(unsigned frame, const void* buffer, bool splitFrames)
{
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    return TransferFrame(frame, splitFrames, [&](TagType type, uint32_t tag, unsigned offset) {
        return Requests().WritePage(type, tag, bytes + offset);
    });
}

}  // namespace Linkora
