#pragma once
// Fuel-flow metering of a logger. Device-wide values are plain tags; values of
// one channel are reached by writing the channel number to the selector (byte
// tag 9) first, within one hold of the device lock. Getters give 0 (GetInt45
// -1) when the read fails or the tag is absent; writes report nothing (see
// GetLastStatus) unless they return a flag.

#include <cstdint>

#include "devices/DeviceOption.h"
#include "devices/LinkoraApi.h"

namespace Linkora {

// The flow table of a channel: bytes 0 to 365 of its 512-byte page 0x5000000.
struct FlowTable {
    int16_t tableDRT20[61];
    int16_t tableDRT35[61];
    int16_t tableDRT50[61];
};
static_assert(sizeof(FlowTable) == 366, "the page carries the table without padding");

// The selector is one byte: no device has more channels than it can name,
// whatever its channel count says. Loops over the channels stop here.
const int kMaxFuelFlowChannels = 256;

inline int SelectableFuelFlowChannels(int channelCount)
{
    return channelCount < 0 ? 0 : channelCount > kMaxFuelFlowChannels ? kMaxFuelFlowChannels : channelCount;
}

class LINKORA_API IDeviceFuelFlow : public virtual Common::IRef, public virtual IDeviceOption {
public:
    virtual int GetInt46() = 0;
    virtual void SetInt46(int value) = 0;
    // Integer tag 278 as the device has it; 2 when it has no such tag or does
    // not answer (the fuel-flow feature's usual count).
    virtual int GetChannelCount() = 0;
    virtual int GetChannelInt40(int channel) = 0;
    virtual int GetChannelInt41(int channel) = 0;
    // By the channel's kind: kind 0 keeps the value in integer 42, kind 1 in
    // real 10; other kinds have no value here (0, nothing written).
    virtual float GetChannelValue(int channel) = 0;
    virtual void SetChannelValue(int channel, float value) = 0;
    virtual int GetChannelInt42(int channel) = 0;
    virtual void SetChannelInt42(int channel, int value) = 0;
    virtual double GetChannelFloat10(int channel) = 0;
    virtual void SetChannelFloat10(int channel, double value) = 0;
    // Flag results: whether the device has the tag (reads) or accepted the
    // value (writes). A value pointer may be null.
    virtual bool GetChannelInt15(int channel, int* value) = 0;
    virtual bool SetChannelInt15(int channel, int value) = 0;
    virtual bool SetChannelReserved(int channel, int value) = 0;
    virtual bool SetFlowTable(int channel, const FlowTable& table) = 0;
    virtual bool GetChannelReserved(int channel, int* value) = 0;
    // After a failed read the table holds zeros.
    virtual bool GetFlowTable(int channel, FlowTable& table) = 0;
    virtual int GetChannelInt43(int channel) = 0;
    virtual bool GetChannelInt44(int channel, int* value) = 0;
    virtual bool GetChannelFloat18(int channel, float* value) = 0;
    // Byte tag 8 taken as signed (255 is -1).
    virtual int GetChannelKind(int channel) = 0;
    virtual void SetChannelKind(int channel, unsigned char kind) = 0;
    // Command byte 4 := 0 for the channel.
    virtual void ResetChannel(int channel) = 0;
    // Integers 50 and 52 hold thousandths, integer 51 whole units.
    virtual float GetInt50() = 0;
    virtual void SetInt50(float value) = 0;
    virtual float GetInt51() = 0;
    virtual void SetInt51(float value) = 0;
    virtual float GetInt52() = 0;
    virtual void SetInt52(float value) = 0;
    // Only positive values are written.
    virtual void SetInt45(int value) = 0;
    virtual int GetInt45() = 0;
    virtual float GetFloat20() = 0;
    virtual void SetFloat20(float value) = 0;
    // Integers 40 and 41 of channel 0.
    virtual int GetInt40() = 0;
    virtual int GetInt41() = 0;
    virtual unsigned char GetLastStatus() = 0;

protected:
    ~IDeviceFuelFlow() = default;
};

}  // namespace Linkora
