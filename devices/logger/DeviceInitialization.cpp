// A device's initial state: each supported feature's defaults, then command 5.

#include <ctime>

#include "devices/IDeviceClock.h"
#include "devices/IDeviceCurrent.h"
#include "devices/IDeviceFuelFlow.h"
#include "devices/IDeviceFuelLevel.h"
#include "devices/IDeviceJournal.h"
#include "devices/logger/DeviceFeatures.h"
#include "devices/logger/DeviceImpl.h"

namespace Linkora {

namespace {

// Journal: cleared and switched on.
bool InitializeJournal(DeviceImpl* device)
{
    auto journal = TakeFeature<IDeviceJournal>(device, optJournal);
    // When the feature cannot be had, this step reports failure and writes nothing to the device.
    if (!journal)
        return false;
    journal->ClearJournal();
    journal->SetJournalOn(true);
    return true;
}

// Fuel level: every channel switched off.
bool InitializeFuelLevel(DeviceImpl* device)
{
    auto level = TakeFeature<IDeviceFuelLevel>(device, optLevelmeter);
    if (!level)
        return false;
    int channels = level->GetChannelCount();
    // The channel is selected before its state is set, one channel after another.
    for (int channel = 0; channel < channels; ++channel) {
        level->SelectChannel(channel);
        level->SetState(channel, flsOFF);
    }
    return true;
}

// Fuel flow: every channel reset, made kind 0 and given the value 1000; then
// the device-wide settings.
bool InitializeFuelFlow(DeviceImpl* device)
{
    auto flow = TakeFeature<IDeviceFuelFlow>(device, optFlowmeter);
    if (!flow)
        return false;
    // Integer 46 is written before any channel is touched, and the three device-wide values are
    // written only after the loop.
    flow->SetInt46(1);
    // The loop covers the count that SelectableFuelFlowChannels derives from the reported count,
    // not the reported count itself.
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

// Clock: the computer's local time, milliseconds 0.
bool InitializeClock(DeviceImpl* device)
{
    auto clock = TakeFeature<IDeviceClock>(device, optClock);
    if (!clock)
        return false;
    time_t now = time(nullptr);
    // The struct is zeroed first, so fields that localtime_r leaves unset are not garbage; tm_year
    // counts years since 1900 and tm_mon counts months from 0, hence the +1900 and the +1 below.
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

// Current values: the three real settings of every channel := 1.0.
bool InitializeCurrentValues(DeviceImpl* device)
{
    auto current = TakeFeature<IDeviceCurrent>(device, optCurrent);
    if (!current)
        return false;
    int channels = current->GetChannelCount();
    for (int channel = 0; channel < channels; ++channel) {
        current->SetFloat12(channel, 1.0f);
        current->SetFloat13(channel, 1.0f);
        current->SetFloat14(channel, 1.0f);
    }
    return true;
}

}  // namespace

bool InitializeFeatures(DeviceImpl* device)
{
    // The recursive lock is held across every step, so no other user of the device comes between
    // them, and each feature's own calls can take it again.
    std::lock_guard<std::recursive_mutex> lock(device->Mutex());
    bool result = true;
    // An unsupported option is skipped and does not touch the result.
    if (device->IsSupported(optJournal))
        result = InitializeJournal(device) && result;
    if (device->IsSupported(optLevelmeter))
        result = InitializeFuelLevel(device) && result;
    if (device->IsSupported(optFlowmeter))
        result = InitializeFuelFlow(device) && result;
    if (device->IsSupported(optClock))
        result = InitializeClock(device) && result;
    if (device->IsSupported(optCurrent))
        result = InitializeCurrentValues(device) && result;
    // Command 5 is sent whatever the steps returned, and its own outcome is ignored, so the result
    // reflects only the feature steps.
    device->SendCommand5();
    return result;
}

}  // namespace Linkora
