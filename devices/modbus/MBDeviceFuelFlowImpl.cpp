/*
 * Serves the fuel-flow meter of a Modbus device by mapping each channel operation onto its input
 * and holding registers. Any channel argument other than 0 is treated as channel 1. Every request
 * takes the device lock, either inside Read or directly before the master is used. Single values
 * go through Read, which gives 0 on failure. Tables and curves move in blocks at fixed offsets
 * within the channel's holding block, and writes that return void drop the master's status.
 */
#include "devices/modbus/MBDeviceFuelFlowImpl.h"

#include <algorithm>
#include <vector>

namespace Linkora {

namespace {

// Input registers: values 1 to 3 of a channel, 32 bits each.
uint16_t InputValue(int channel, int number)
{
    // Channel values are 32-bit pairs, 6 registers per channel; for example, channel 1 value 2 is
    // 43 + 6 + 2 = 51.
    return uint16_t(43 + 6 * channel + 2 * (number - 1));
}

const uint16_t kDeviceValues = 55;
const uint16_t kCommandRegister = 1000;
const short kCommand3 = 3;
const uint16_t kFlagsRegister = 1004;

// Holding registers of a channel, from the start of its block.
uint16_t Holding(int channel, int offset)
{
    // Channel 0's block starts at 1100 and channel 1's at 1400; offset 189 of channel 1 is
    // register 1589.
    return uint16_t(1100 + 300 * channel + offset);
}

const int kModeOffset = 0;
const int kCountOffset = 1;
const int kFloatOffset = 2;
const int kIntOffset = 4;
const int kCurve1Offset = 6;
// The curve goes over in two transfers of 120 and 63 registers, so the second part starts at 6 +
// 120 = 126.
const int kCurve2Offset = 126;
// Twenty floats of two registers each fill offsets 189 to 228, the last register of the
// 229-register block.
const int kTableOffset = 189;
const int kCurve1Size = 120;
const int kCurve2Size = 63;
const int kCurveSize = kCurve1Size + kCurve2Size;
const int kPoints = 10;

// The mode that clears the channel's flag in SetChannelMode; every other mode sets it.
const int kNotMeasuredMode = 3;

int ClampCount(int count)
{
    // Keeps a count from the device or the caller within the 10 points the arrays hold; -3 gives 0
    // and 15 gives 10.
    return std::clamp(count, 0, kPoints);
}

}  // namespace

int MBDeviceFuelFlowImpl::GetChannelValue1(int channel)
{
    return Read(&IModBusLowLevel::ReadInputInt, InputValue(Channel(channel), 1));
}

int MBDeviceFuelFlowImpl::GetChannelValue3(int channel)
{
    return Read(&IModBusLowLevel::ReadInputInt, InputValue(Channel(channel), 3));
}

float MBDeviceFuelFlowImpl::GetChannelFloat(int channel)
{
    return Read(&IModBusLowLevel::ReadHoldingFloat, Holding(Channel(channel), kFloatOffset));
}

void MBDeviceFuelFlowImpl::SetChannelFloat(int channel, float value)
{
    auto lock = LockDevice();
    if (Master())
        Master()->WriteHoldingFloat(Unit(), Holding(Channel(channel), kFloatOffset), value);
}

bool MBDeviceFuelFlowImpl::ReadOutput(uint16_t address, int* value)
{
    int status = -1;
    // Read stores the master's result, or -1 when there is no master, in status, and returns 0 on
    // failure.
    int read = Read(&IModBusLowLevel::ReadInputInt, address, &status);
    if (value)
        *value = read;
    return status >= 0;
}

bool MBDeviceFuelFlowImpl::GetChannelInt(int channel, int* value)
{
    int status = -1;
    int read = Read(&IModBusLowLevel::ReadHoldingInt, Holding(Channel(channel), kIntOffset), &status);
    if (value)
        *value = read;
    return status >= 0;
}

bool MBDeviceFuelFlowImpl::SetChannelInt(int channel, int value)
{
    auto lock = LockDevice();
    return Master() && Master()->WriteHoldingInt(Unit(), Holding(Channel(channel), kIntOffset), value) >= 0;
}

bool MBDeviceFuelFlowImpl::GetChannelValue2(int channel, int* value)
{
    return ReadOutput(InputValue(Channel(channel), 2), value);
}

int MBDeviceFuelFlowImpl::GetDeviceValue1()
{
    return Read(&IModBusLowLevel::ReadInputInt, kDeviceValues);
}

int MBDeviceFuelFlowImpl::GetDeviceValue2()
{
    return Read(&IModBusLowLevel::ReadInputInt, uint16_t(kDeviceValues + 2));
}

int MBDeviceFuelFlowImpl::GetDeviceValue3()
{
    return Read(&IModBusLowLevel::ReadInputInt, uint16_t(kDeviceValues + 4));
}

int MBDeviceFuelFlowImpl::GetChannelMode(int channel)
{
    return Read(&IModBusLowLevel::ReadHoldingRegister, Holding(Channel(channel), kModeOffset));
}

void MBDeviceFuelFlowImpl::SetChannelMode(int channel, int mode)
{
    auto lock = LockDevice();
    if (!Master())
        return;
    const int ch = Channel(channel);
    short flags = 0;
    // The flags are read before the mode is written, but the mode is written whatever that read
    // returned.
    int read = Master()->ReadHoldingRegister(Unit(), kFlagsRegister, &flags);
    Master()->WriteHoldingRegister(Unit(), Holding(ch, kModeOffset), short(mode));
    // Flags never read are never written back.
    if (read < 0)
        return;
    // Channel 0 owns bit 0x0001 and channel 1 owns bit 0x0010 of the shared flags register.
    const uint16_t flag = ch == 0 ? 0x0001 : 0x0010;
    uint16_t word = uint16_t(flags);
    // Clearing also masks the word with 0x1111. With flags 0x0111 and channel 1 set to mode 3, the
    // mask is 0x1101 and the word becomes 0x0101.
    if (mode == kNotMeasuredMode)
        word = uint16_t(word & (0x1111 & ~flag));
    else
        word = uint16_t(word | flag);
    Master()->WriteHoldingRegister(Unit(), kFlagsRegister, short(word));
}

void MBDeviceFuelFlowImpl::SendCommand3()
{
    auto lock = LockDevice();
    if (Master())
        Master()->WriteHoldingRegister(Unit(), kCommandRegister, kCommand3);
}

bool MBDeviceFuelFlowImpl::ReadChannelTable(int channel, MBFlowTable& table)
{
    auto lock = LockDevice();
    if (!Master())
        return false;
    const int ch = Channel(channel);
    // The count is reset first, so a failed read leaves an empty table rather than the old count.
    table.count = 0;
    std::vector<float> values;
    short count = 0;
    // Both reads are made before either is checked; the block holds the 10 x values first, then
    // the 10 y values.
    int floats = Master()->ReadHoldingFloats(Unit(), Holding(ch, kTableOffset), 2 * kPoints, values);
    int counted = Master()->ReadHoldingRegister(Unit(), Holding(ch, kCountOffset), &count);
    if (floats < 0 || counted < 0)
        return false;
    // Only count pairs are copied; entries past count keep their earlier contents.
    table.count = ClampCount(count);
    for (int i = 0; i < table.count; ++i) {
        table.x[i] = values[size_t(i)];
        table.y[i] = values[size_t(i + kPoints)];
    }
    return true;
}

bool MBDeviceFuelFlowImpl::WriteChannelTable(int channel, const MBFlowTable& table)
{
    auto lock = LockDevice();
    if (!Master())
        return false;
    const int ch = Channel(channel);
    const int count = ClampCount(table.count);
    // Unused points are sent as zeros, so the whole 20-float block is written every time.
    std::vector<float> values(2 * kPoints, 0.0f);
    for (int i = 0; i < count; ++i) {
        values[size_t(i)] = table.x[i];
        values[size_t(i + kPoints)] = table.y[i];
    }
    // The count is written before the points, and the two results are combined only after both
    // writes have run.
    int counted = Master()->WriteHoldingRegister(Unit(), Holding(ch, kCountOffset), short(count));
    int floats = Master()->WriteHoldingFloats(Unit(), Holding(ch, kTableOffset), 2 * kPoints, values);
    return counted >= 0 && floats >= 0;
}

bool MBDeviceFuelFlowImpl::WriteChannelCurve(int channel, const MBFlowCurve& curve)
{
    auto lock = LockDevice();
    if (!Master())
        return false;
    const int ch = Channel(channel);
    // a, b and c give 61 shorts each, 183 in all, which is kCurveSize. The first 120 go to offset
    // 6, and the remaining 63, copied into second, go to offset 126.
    std::vector<short> values(curve.a, curve.a + 61);
    values.insert(values.end(), curve.b, curve.b + 61);
    values.insert(values.end(), curve.c, curve.c + 61);
    std::vector<short> second(values.begin() + kCurve1Size, values.end());
    int first = Master()->WriteHoldingRegisters(Unit(), Holding(ch, kCurve1Offset), kCurve1Size, values);
    int rest = Master()->WriteHoldingRegisters(Unit(), Holding(ch, kCurve2Offset), kCurve2Size, second);
    return first >= 0 && rest >= 0;
}

bool MBDeviceFuelFlowImpl::ReadChannelCurve(int channel, MBFlowCurve& curve)
{
    auto lock = LockDevice();
    if (!Master())
        return false;
    const int ch = Channel(channel);
    std::vector<short> first;
    std::vector<short> rest;
    int read1 = Master()->ReadHoldingRegisters(Unit(), Holding(ch, kCurve1Offset), kCurve1Size, first);
    int read2 = Master()->ReadHoldingRegisters(Unit(), Holding(ch, kCurve2Offset), kCurve2Size, rest);
    if (read1 < 0 || read2 < 0)
        return false;
    first.insert(first.end(), rest.begin(), rest.end());
    // Any joined total other than 183 is refused, so a short reply leaves the curve untouched.
    if (first.size() != size_t(kCurveSize))
        return false;
    // a takes shorts 0 to 60, b takes 61 to 121, and c takes 122 to 182.
    std::copy(first.begin(), first.begin() + 61, curve.a);
    std::copy(first.begin() + 61, first.begin() + 122, curve.b);
    std::copy(first.begin() + 122, first.end(), curve.c);
    return true;
}

}  // namespace Linkora
