/*
 * Gives indexed access to the TOLVANE values: the index is first written into register 257, and
 * then the wanted tag or the six tags from 265 are read. Both steps happen under one hold of the
 * device lock, so no other request can move the index in between. The three sub-features are taken
 * once at construction and handed out as held.
 */
#include "devices/logger/DeviceTOLVANEImpl.h"

#include "devices/logger/DeviceFeatures.h"

namespace Linkora {

namespace {

const uint32_t kIndexRegister = 257;
const uint32_t kFirstBlockTag = 265;

}  // namespace

DeviceTOLVANEImpl::DeviceTOLVANEImpl(DeviceImpl* device)
    : DeviceFeature(device),
      fuelFlow_(TakeFeature<IDeviceFuelFlow>(device, optFlowmeter)),
      fuelLevel_(TakeFeature<IDeviceFuelLevel>(device, optLevelmeter)),
      current_(TakeFeature<IDeviceCurrent>(device, optCurrent))
{
}

IDeviceFuelFlow* DeviceTOLVANEImpl::GetFuelFlow()
{
    auto lock = LockDevice();
    return fuelFlow_.Get();
}

IDeviceFuelLevel* DeviceTOLVANEImpl::GetFuelLevel()
{
    auto lock = LockDevice();
    return fuelLevel_.Get();
}

IDeviceCurrent* DeviceTOLVANEImpl::GetCurrent()
{
    auto lock = LockDevice();
    return current_.Get();
}

int DeviceTOLVANEImpl::IndexedInt(int index, uint32_t number)
{
    auto lock = LockDevice();
    TagRequests requests = Requests();
    requests.WriteInt(kIndexRegister, index);
    // An absent tag reads as 0, so a stored 0 and a failed read look the same.
    return requests.IntOr(number, 0);
}

void DeviceTOLVANEImpl::GetBlock(int index, short values[6])
{
    auto lock = LockDevice();
    TagRequests requests = Requests();
    requests.WriteInt(kIndexRegister, index);
    // Every read runs; each element keeps the low 16 bits of what its read
    // left (0 for an absent tag or a failed exchange).
    for (int k = 0; k < kBlockLength; ++k) {
        int value = 0;
        requests.ReadInt(kFirstBlockTag + uint32_t(k), value);
        // Worked example: a read that leaves 0x1FFFF keeps 0xFFFF, which becomes -1 as a short.
        values[k] = short(uint16_t(uint32_t(value) & 0xFFFF));
    }
}

}  // namespace Linkora
