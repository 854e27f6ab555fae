/*
 * The tachometer feature of a Modbus device, reached through IModBusDeviceTachometer and reference
 * counted through Common::RefImpl. It works on the device given at construction, through the
 * privately inherited MBDeviceFeature. Both word setters go through one private writer, WriteWord.
 */
#pragma once
// The tachometer of a Modbus device: holding block 1090 + 4 × channel, input
// registers 65 + 2 × channel (value), 71 + channel (word), 89 (shared state).

#include "devices/IModBusDeviceTachometer.h"
#include "devices/modbus/MBDeviceFeature.h"

namespace Linkora {

class MBDeviceTachometerImpl : public virtual Common::RefImpl,
                               public virtual IModBusDeviceTachometer,
                               private MBDeviceFeature {
public:
    explicit MBDeviceTachometerImpl(MBDeviceImpl* device) : MBDeviceFeature(device) {}

    // Word 1 and word 2 of a channel differ only in the offset, 0 or 1, passed to WriteWord.
    void SetChannelWord1(int channel, int value) override { WriteWord(channel, 0, value); }
    int GetChannelWord1(int channel) override;
    void SetChannelWord2(int channel, int value) override { WriteWord(channel, 1, value); }
    int GetChannelWord2(int channel) override;
    void SetChannelFloat(int channel, float value) override;
    float GetChannelFloat(int channel) override;
    int GetChannelValue(int channel) override;
    int GetChannelInputWord(int channel) override;
    int GetSharedState(int channel) override;

private:
    void WriteWord(int channel, int offset, int value);
};

}  // namespace Linkora
