/*
 * Implements the device object, which owns the tag-protocol object and a mutex; each public
 * operation locks that mutex for its request at the device's address. ProbeCapabilities asks a
 * fixed list of tags and builds the option mask that GetOption checks before it creates a feature.
 * The device type is asked between the two lists and also decides the refueller option. The
 * destructor runs NotifyClose.
 */
#include "devices/logger/DeviceImpl.h"

#include "devices/logger/DeviceFeatures.h"
#include "devices/tag/TagNumbers.h"

namespace Linkora {

namespace {

const uint8_t kCommand4 = 4;
const uint8_t kCommand5 = 5;
// Bit tag 4: the battery state.
const uint32_t kBatteryBit = 4;
// A device whose type tag equals this value gets the refueller option.
const int kRefuellerDeviceType = 6;

// Integer tags whose presence gives a feature, in the order they are asked.
struct CapabilityTag {
    TagType type;
    uint32_t number;
    unsigned option;
};

const CapabilityTag kCapabilitiesBeforeType[] = {
    {tagInt, 2, optDataflash},   {tagInt, 1, optJournal},  {tagInt, 40, optFlowmeter},
    {tagInt, 90, optLevelmeter}, {tagInt, 256, optTolvane}, {tagFloat, 12, optCurrent},
    {tagInt, 9, optClock},       {tagByte, 19, optModBusScanner},
};

const CapabilityTag kCapabilitiesAfterType[] = {
    {tagInt, 6, optGPS},
    {tagInt, 80, optGPRS},
    {tagInt, 71, optArchiver},
};

bool HasTag(TagRequests& requests, const CapabilityTag& capability)
{
    // Presence means a successful read of the tag in its own type, and the value itself is
    // discarded. Any type other than byte or float is read as an int.
    switch (capability.type) {
    case tagByte: {
        uint8_t value = 0;
        return requests.ReadByte(capability.number, value);
    }
    case tagFloat: {
        float value = 0;
        return requests.ReadFloat(capability.number, value);
    }
    default: {
        int value = 0;
        return requests.ReadInt(capability.number, value);
    }
    }
}

}  // namespace

DeviceImpl::DeviceImpl(unsigned address) : address_(address), tag_(new LowLevelTagImpl)
{
    SetOwner(this);
}

DeviceImpl::~DeviceImpl() noexcept(false)
{
    NotifyClose();
}

bool DeviceImpl::ReservedOperation(unsigned)
{
    Lock lock(mutex_);
    return false;
}

uint8_t DeviceImpl::InfoByte(uint32_t number)
{
    Lock lock(mutex_);
    return Requests().ByteOr(number, 0);
}

int DeviceImpl::GetDeviceType()
{
    Lock lock(mutex_);
    return Requests().IntOr(kDeviceTypeTag, 0);
}

bool DeviceImpl::GetBatteryState()
{
    Lock lock(mutex_);
    // With a fallback of true, an unread battery bit is reported as set.
    return Requests().BitOr(kBatteryBit, true);
}

bool DeviceImpl::ReadPage(TagType type, uint32_t number, void* buffer)
{
    Lock lock(mutex_);
    return Requests().ReadPage(type, number, buffer);
}

bool DeviceImpl::ReadDevicePage16(void* buffer)
{
    return ReadPage(tagPage16, 1, buffer);
}

bool DeviceImpl::ReadDevicePage1024A(void* buffer)
{
    // The page numbers are fixed, and the two tagPage1024 reads differ only in their tag number.
    return ReadPage(tagPage1024, 0x2800002, buffer);
}

bool DeviceImpl::ReadDevicePage512(void* buffer)
{
    return ReadPage(tagPage512, 0x5000003, buffer);
}

bool DeviceImpl::WriteDevicePage512(const void* buffer)
{
    Lock lock(mutex_);
    return Requests().WritePage(tagPage512, 0x5000003, buffer);
}

bool DeviceImpl::ReadDevicePage1024B(void* buffer)
{
    return ReadPage(tagPage1024, 0x2800000, buffer);
}

void DeviceImpl::DetectCapabilities()
{
    // The result is dropped, so a failed probe leaves the earlier mask in place.
    ProbeCapabilities();
}

bool DeviceImpl::ProbeCapabilities()
{
    Lock lock(mutex_);
    TagRequests requests = Requests();
    unsigned options = 0;
    // A tag that could not be asked for (a silent line, a stop) is not taken
    // for an absent one: the mask would hide the feature for the device's
    // whole life.
    bool answered = true;
    auto ask = [&](bool present, unsigned option) {
        // The status is checked after every request. Once one request fails, the mask is not
        // stored, even if later requests succeed.
        answered = answered && requests.Status() == tagStatusOk;
        if (present)
            options |= option;
    };
    for (const CapabilityTag& capability : kCapabilitiesBeforeType)
        ask(HasTag(requests, capability), capability.option);
    int type = 0;
    // The refueller option needs both a readable type and the value 6. The type request's status
    // still counts toward answered.
    ask(requests.ReadInt(kDeviceTypeTag, type) && type == kRefuellerDeviceType, optRefueller);
    for (const CapabilityTag& capability : kCapabilitiesAfterType)
        ask(HasTag(requests, capability), capability.option);
    // An incomplete probe leaves options_ as it was, and the factory discards a device whose probe
    // fails.
    if (answered)
        options_.store(options);
    return answered;
}

IDeviceOption* DeviceImpl::GetOption(unsigned option)
{
    if (!IsSupported(option))
        return nullptr;
    // Creates a new feature on each call. An unsupported option gives null without any request.
    return CreateFeature(this, option);
}

bool DeviceImpl::InitializeDevice()
{
    return InitializeFeatures(this);
}

bool DeviceImpl::SendCommand4()
{
    Lock lock(mutex_);
    return Requests().WriteByte(kCommandByte, kCommand4);
}

bool DeviceImpl::SendCommand5()
{
    Lock lock(mutex_);
    return Requests().WriteByte(kCommandByte, kCommand5);
}

int DeviceImpl::GetLastStatus()
{
    Lock lock(mutex_);
    return Requests().Status();
}

void DeviceImpl::SetStream(IDataStream* stream)
{
    // Never between the frames of another user's request.
    Lock lock(mutex_);
    tag_->SetStream(stream);
}

IDataStream* DeviceImpl::GetStream()
{
    Lock lock(mutex_);
    return tag_->GetStream();
}

}  // namespace Linkora
