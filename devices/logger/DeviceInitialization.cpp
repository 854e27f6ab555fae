// A device's initial state: each supported feature's defaults, then command 5.
// Features that have no object in this library yet get their defaults as the
// tag writes their operations make; each such step moves onto the feature's
// own operations once that feature exists.

#include <ctime>

#include "common/InterfacePtr.h"
#include "devices/IDeviceClock.h"
#include "devices/IDeviceFuelFlow.h"
#include "devices/IDeviceJournal.h"
#include "devices/logger/DeviceFeatures.h"
#include "devices/logger/DeviceImpl.h"

namespace Linkora {

namespace {

// Bit tag 0: the fuel level's one channel on.
const uint32_t kFuelLevelChannelBit = 0;
// The three real settings of the current values.
const uint32_t kCurrentSettingTags[] = {12, 13, 14};

// The feature object for `option` as its interface; null when the device does
// not hand it out.
template <class Feature>
class FeatureOf {
public:
    FeatureOf(DeviceImpl* device, unsigned option)
        : option_(device->GetOption(option)), feature_(dynamic_cast<Feature*>(option_.Get()))
    {
    }
    Feature* operator->() const { return feature_; }
    explicit operator bool() const { return feature_ != nullptr; }

private:
    Common::InterfacePtr<IDeviceOption> option_;
    Feature* feature_;
};

// Journal: cleared and switched on.
bool InitializeJournal(DeviceImpl* device)
{
    FeatureOf<IDeviceJournal> journal(device, optJournal);
    if (!journal)
        return false;
    journal->ClearJournal();
    journal->SetJournalOn(true);
    return true;
}

// Fuel level: its one channel switched off (bit tag 0).
void InitializeFuelLevel(TagRequests& requests)
{
    requests.WriteBit(kFuelLevelChannelBit, false);
}

// Fuel flow: every channel reset, made kind 0 and given the value 1000; then
// the device-wide settings.
bool InitializeFuelFlow(DeviceImpl* device)
{
    FeatureOf<IDeviceFuelFlow> flow(device, optFlowmeter);
    if (!flow)
        return false;
    flow->SetInt46(1);
    int channels = SelectableFuelFlowChannels(flow->GetChannelCount());
    for (int channel = 0; channel < channels; ++channel) {
        flow->ResetChannel(channel);
        flow->SetChannelKind(channel, 0);
        flow->SetChannelValue(channel, 1000.0f);
    }
    flow->SetInt51(180.0f);
    flow->SetInt52(0.5f);
    flow->SetInt50(5.0f);
    return true;
}

// Current values: the three real settings 12, 13 and 14 := 1.0.
void InitializeCurrentValues(TagRequests& requests)
{
    for (uint32_t number : kCurrentSettingTags)
        requests.WriteFloat(number, 1.0f);
}

// Clock: the computer's local time, milliseconds 0.
bool InitializeClock(DeviceImpl* device)
{
    FeatureOf<IDeviceClock> clock(device, optClock);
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
        result = InitializeJournal(device) && result;
    if (device->IsSupported(optLevelmeter))
        InitializeFuelLevel(requests);
    if (device->IsSupported(optFlowmeter))
        result = InitializeFuelFlow(device) && result;
    if (device->IsSupported(optClock))
        result = InitializeClock(device) && result;
    if (device->IsSupported(optCurrent))
        InitializeCurrentValues(requests);
    device->SendCommand5();
    return result;
}

}  // namespace Linkora
