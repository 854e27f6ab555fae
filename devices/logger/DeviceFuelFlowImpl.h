/*
 * Declares the fuel-flow feature on a privately inherited DeviceFeature, which keeps the lock and
 * request helpers internal. Channel operations go through the private Select helper. The two
 * ChannelInt overloads give the fallback-returning form and the success-reporting form of a
 * per-channel integer read. GetThousandths and SetThousandths serve the tags stored in
 * thousandths.
 */
#pragma once

#include "devices/IDeviceFuelFlow.h"
#include "devices/logger/DeviceFeature.h"

namespace Linkora {

class DeviceFuelFlowImpl : public virtual Common::RefImpl, public virtual IDeviceFuelFlow, private DeviceFeature {
public:
    explicit DeviceFuelFlowImpl(DeviceImpl* device) : DeviceFeature(device) {}

    int GetInt46() override;
    void SetInt46(int value) override;
    int GetChannelCount() override;
    int GetChannelInt40(int channel) override;
    int GetChannelInt41(int channel) override;
    float GetChannelValue(int channel) override;
    void SetChannelValue(int channel, float value) override;
    int GetChannelInt42(int channel) override;
    void SetChannelInt42(int channel, int value) override;
    double GetChannelFloat10(int channel) override;
    void SetChannelFloat10(int channel, double value) override;
    bool GetChannelInt15(int channel, int* value) override;
    bool SetChannelInt15(int channel, int value) override;
    // Answers false without contacting the device, as GetChannelReserved does.
    bool SetChannelReserved(int, int) override { return false; }
    bool SetFlowTable(int channel, const FlowTable& table) override;
    bool GetChannelReserved(int channel, int* value) override;
    bool GetFlowTable(int channel, FlowTable& table) override;
    int GetChannelInt43(int channel) override;
    bool GetChannelInt44(int channel, int* value) override;
    bool GetChannelFloat18(int channel, float* value) override;
    int GetChannelKind(int channel) override;
    void SetChannelKind(int channel, unsigned char kind) override;
    void ResetChannel(int channel) override;
    // Tag 50 holds the value times 1000, so a stored 2500 comes back as 2.5.
    float GetInt50() override { return GetThousandths(kInt50Tag); }
    void SetInt50(float value) override { SetThousandths(kInt50Tag, value); }
    float GetInt51() override;
    void SetInt51(float value) override;
    float GetInt52() override { return GetThousandths(kInt52Tag); }
    void SetInt52(float value) override { SetThousandths(kInt52Tag, value); }
    void SetInt45(int value) override;
    int GetInt45() override;
    float GetFloat20() override;
    void SetFloat20(float value) override;
    // The channel-free forms read channel 0, selecting it first.
    int GetInt40() override { return GetChannelInt40(0); }
    int GetInt41() override { return GetChannelInt41(0); }
    // Only the low 8 bits of the status survive the cast.
    unsigned char GetLastStatus() override { return static_cast<unsigned char>(LastStatus()); }

private:
    // Tags of the operations scaled by 1000.
    static const uint32_t kInt50Tag = 50;
    static const uint32_t kInt52Tag = 52;

    // Writes the selector; the caller holds the device lock and makes the
    // channel's request right after it.
    TagRequests Select(int channel);
    // Gives 0 when the read fails, which a caller cannot tell apart from a stored 0. The overload
    // below reports validity.
    int ChannelInt(int channel, uint32_t number);
    bool ChannelInt(int channel, uint32_t number, int* value);
    float GetThousandths(uint32_t number);
    void SetThousandths(uint32_t number, float value);
};

}  // namespace Linkora
