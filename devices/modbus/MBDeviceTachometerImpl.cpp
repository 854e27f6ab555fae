/*
 * Serves the tachometer feature of a Modbus device. Each channel's holding registers sit in a
 * four-register block at 1090 + 4 × channel, and its readings are in input registers. Channel
 * arguments other than 0 fold into 1. Reads go through Read, which gives 0 on failure; writes take
 * the device lock and drop the master's status.
 */
#include "devices/modbus/MBDeviceTachometerImpl.h"

namespace Linkora {

namespace {

uint16_t Holding(int channel, int offset)
{
    // For example, channel 1's float at offset 2 is register 1096.
    return uint16_t(1090 + 4 * channel + offset);
}

const int kFloatOffset = 2;
const uint16_t kValueInput = 65;
const uint16_t kWordInput = 71;
const uint16_t kSharedStateInput = 89;

}  // namespace

void MBDeviceTachometerImpl::WriteWord(int channel, int offset, int value)
{
    auto lock = LockDevice();
    if (Master())
        Master()->WriteHoldingRegister(Unit(), Holding(Channel(channel), offset), short(value & 0xFFFF));
}

int MBDeviceTachometerImpl::GetChannelWord1(int channel)
{
    return Read(&IModBusLowLevel::ReadHoldingRegister, Holding(Channel(channel), 0));
}

int MBDeviceTachometerImpl::GetChannelWord2(int channel)
{
    return Read(&IModBusLowLevel::ReadHoldingRegister, Holding(Channel(channel), 1));
}

void MBDeviceTachometerImpl::SetChannelFloat(int channel, float value)
{
    auto lock = LockDevice();
    if (Master())
        Master()->WriteHoldingFloat(Unit(), Holding(Channel(channel), kFloatOffset), value);
}

float MBDeviceTachometerImpl::GetChannelFloat(int channel)
{
    return Read(&IModBusLowLevel::ReadHoldingFloat, Holding(Channel(channel), kFloatOffset));
}

int MBDeviceTachometerImpl::GetChannelValue(int channel)
{
    // 32-bit values lie two registers apart, so channel 1 reads register 67.
    return Read(&IModBusLowLevel::ReadInputInt, uint16_t(kValueInput + 2 * Channel(channel)));
}

int MBDeviceTachometerImpl::GetChannelInputWord(int channel)
{
    return Read(&IModBusLowLevel::ReadInputRegister, uint16_t(kWordInput + Channel(channel)));
}

int MBDeviceTachometerImpl::GetSharedState(int)
{
    int state = Read(&IModBusLowLevel::ReadInputRegister, kSharedStateInput);
    // Only 1 and 2 pass through; every other value, and a failed read, become 0.
    return state == 1 || state == 2 ? state : 0;
}

}  // namespace Linkora
