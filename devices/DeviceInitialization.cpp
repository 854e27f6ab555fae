// A device's initial state: each supported feature's defaults, then command 5.
// Features that have no object in this library yet get their defaults as the
// tag writes their operations make; each such step moves onto the feature's
// own operations once that feature exists.

#include <ctime>

#include "common/InterfacePtr.h"
#include "devices/DeviceFeatures.h"
#include "devices/DeviceImpl.h"
#include "devices/IDeviceClock.h"

namespace Linkora {

namespace {

const uint32_t kCommandByte = 4;

// Journal: clear it (command 1), then switch it on (bit tag 10).
void InitializeJournal(TagRequests& requests)
{
    requests.WriteByte(kCommandByte, 1);
    requests.WriteBit(10, true);
}

// Fuel level: its one channel switched off (bit tag 0).
void InitializeFuelLevel(TagRequests& requests)
{
    requests.WriteBit(0, false);
}

// Fuel flow: integer 46 := 1; every channel reset, made kind 0 and given the
// value 1000 in the form its kind keeps; then integers 51 := 180, 52 := 0.5
// and 50 := 5.0 (both kept in thousandths).
void InitializeFuelFlow(TagRequests& requests)
{
    const uint32_t kSelector = 9, kKind = 8, kIntValue = 42, kRealValue = 10, kChannelCount = 278;
    // The selector is one byte: no device has more channels than it can name,
    // whatever its channel count says.
    const int kMaxChannels = 256;
    const int kDefaultChannels = 2;

    requests.WriteInt(46, 1);
    int channels = requests.IntOr(kChannelCount, kDefaultChannels);
    if (channels > kMaxChannels)
        channels = kMaxChannels;
    for (int channel = 0; channel < channels; ++channel) {
        uint8_t selector = uint8_t(channel);
        requests.WriteByte(kSelector, selector);
        requests.WriteByte(kCommandByte, 0);
        requests.WriteByte(kSelector, selector);
        requests.WriteByte(kKind, 0);
        requests.WriteByte(kSelector, selector);
        int8_t kind = int8_t(requests.ByteOr(kKind, 0));
        requests.WriteByte(kSelector, selector);
        if (kind == 0)
            requests.WriteInt(kIntValue, 1000);
        else if (kind == 1)
            requests.WriteFloat(kRealValue, 1000.0f);
    }
    requests.WriteInt(51, 180);
    requests.WriteInt(52, 500);
    requests.WriteInt(50, 5000);
}

// Current values: the three real settings 12, 13 and 14 := 1.0.
void InitializeCurrentValues(TagRequests& requests)
{
    requests.WriteFloat(12, 1.0f);
    requests.WriteFloat(13, 1.0f);
    requests.WriteFloat(14, 1.0f);
}

// Clock: the computer's local time, milliseconds 0.
bool InitializeClock(DeviceImpl* device)
{
    Common::InterfacePtr<IDeviceOption> option(device->GetOption(optClock));
    auto* clock = dynamic_cast<IDeviceClock*>(option.Get());
    if (!clock)
        return false;
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    CommonData::DateTime time;
    time.year = uint16_t(local.tm_year + 1900);
    time.month = uint8_t(local.tm_mon + 1);
    time.day = uint8_t(local.tm_mday);
    time.hour = uint8_t(local.tm_hour);
    time.minute = uint8_t(local.tm_min);
    time.second = uint8_t(local.tm_sec);
    clock->SetTime(&time);
    return true;
}

}  // namespace

bool InitializeFeatures(DeviceImpl* device)
{
    std::lock_guard<std::recursive_mutex> lock(device->Mutex());
    TagRequests requests = device->Requests();
    bool result = true;
    if (device->IsSupported(optJournal))
        InitializeJournal(requests);
    if (device->IsSupported(optLevelmeter))
        InitializeFuelLevel(requests);
    if (device->IsSupported(optFlowmeter))
        InitializeFuelFlow(requests);
    if (device->IsSupported(optClock))
        result = InitializeClock(device) && result;
    if (device->IsSupported(optCurrent))
        InitializeCurrentValues(requests);
    device->SendCommand5();
    return result;
}

}  // namespace Linkora
