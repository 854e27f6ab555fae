/*
 * Implements the fuel-flow feature as tag requests at the device's address, most of them per
 * channel. A per-channel operation takes the device lock, writes the channel to the selector byte
 * through Select, and then makes its own request within the same hold, so no other request of this
 * library falls between the two. The lock is recursive, which lets GetChannelValue and
 * SetChannelValue call GetChannelKind (which locks and selects again) before selecting.
 * Device-wide tags use Requests() directly, and tags 50 and 52 are scaled by 1000 on the way in
 * and out.
 */
#include "devices/logger/DeviceFuelFlowImpl.h"

#include <cstring>

#include "devices/logger/RealToInt.h"
#include "devices/tag/TagNumbers.h"

namespace Linkora {

namespace {

const uint32_t kKindByte = 8;
const uint32_t kIntValueTag = 42;
const uint32_t kRealValueTag = 10;
const uint32_t kChannelCountTag = 278;
// Tags whose operations are named after them.
const uint32_t kChannelInt15Tag = 15;
const uint32_t kChannelFloat18Tag = 18;
const uint32_t kFloat20Tag = 20;
const uint32_t kChannelInt40Tag = 40;
const uint32_t kChannelInt41Tag = 41;
const uint32_t kChannelInt43Tag = 43;
const uint32_t kChannelInt44Tag = 44;
const uint32_t kInt45Tag = 45;
const uint32_t kInt46Tag = 46;
const uint32_t kInt51Tag = 51;
const uint32_t kFlowTablePage = 0x5000000;
// Reported when the channel count tag cannot be read but the flowmeter option was detected.
const int kUsualChannelCount = 2;
const int kIntKind = 0;
const int kRealKind = 1;
const size_t kPageSize = 512;

}  // namespace

TagRequests DeviceFuelFlowImpl::Select(int channel)
{
    TagRequests requests = Requests();
    // uint8_t(channel) keeps only the low 8 bits, so channel 256 selects channel 0.
    requests.WriteByte(kChannelSelectorByte, uint8_t(channel));
    return requests;
}

int DeviceFuelFlowImpl::ChannelInt(int channel, uint32_t number)
{
    auto lock = LockDevice();
    return Select(channel).IntOr(number, 0);
}

bool DeviceFuelFlowImpl::ChannelInt(int channel, uint32_t number, int* value)
{
    auto lock = LockDevice();
    int read = 0;
    bool valid = Select(channel).ReadInt(number, read);
    // A null value pointer is allowed. On failure the value gets 0 and the result reports the
    // failure.
    if (value)
        *value = valid ? read : 0;
    return valid;
}

int DeviceFuelFlowImpl::GetInt46()
{
    auto lock = LockDevice();
    return Requests().IntOr(kInt46Tag, 0);
}

void DeviceFuelFlowImpl::SetInt46(int value)
{
    auto lock = LockDevice();
    Requests().WriteInt(kInt46Tag, value);
}

int DeviceFuelFlowImpl::GetChannelCount()
{
    auto lock = LockDevice();
    int count = 0;
    if (Requests().ReadInt(kChannelCountTag, count))
        return count;
    // Used when tag 278 cannot be read: 2 channels if the flowmeter option was detected, otherwise
    // 0.
    return Device()->IsSupported(optFlowmeter) ? kUsualChannelCount : 0;
}

int DeviceFuelFlowImpl::GetChannelInt40(int channel)
{
    return ChannelInt(channel, kChannelInt40Tag);
}

int DeviceFuelFlowImpl::GetChannelInt41(int channel)
{
    return ChannelInt(channel, kChannelInt41Tag);
}

int DeviceFuelFlowImpl::GetChannelInt42(int channel)
{
    return ChannelInt(channel, kIntValueTag);
}

int DeviceFuelFlowImpl::GetChannelInt43(int channel)
{
    return ChannelInt(channel, kChannelInt43Tag);
}

bool DeviceFuelFlowImpl::GetChannelInt15(int channel, int* value)
{
    return ChannelInt(channel, kChannelInt15Tag, value);
}

bool DeviceFuelFlowImpl::GetChannelInt44(int channel, int* value)
{
    return ChannelInt(channel, kChannelInt44Tag, value);
}

float DeviceFuelFlowImpl::GetChannelValue(int channel)
{
    auto lock = LockDevice();
    // The kind is read first, within the same hold, so the value tag matches the channel's kind.
    // Kind 0 reads integer tag 42, kind 1 reads float tag 10, and any other kind gives 0 with no
    // value request.
    int kind = GetChannelKind(channel);
    TagRequests requests = Select(channel);
    if (kind == kIntKind)
        return float(requests.IntOr(kIntValueTag, 0));
    if (kind == kRealKind)
        return requests.FloatOr(kRealValueTag, 0.0f);
    return 0.0f;
}

void DeviceFuelFlowImpl::SetChannelValue(int channel, float value)
{
    auto lock = LockDevice();
    int kind = GetChannelKind(channel);
    TagRequests requests = Select(channel);
    // An integer channel gets the value through TruncateToInt. A kind other than 0 or 1 writes
    // nothing.
    if (kind == kIntKind)
        requests.WriteInt(kIntValueTag, TruncateToInt(value));
    else if (kind == kRealKind)
        requests.WriteFloat(kRealValueTag, value);
}

void DeviceFuelFlowImpl::SetChannelInt42(int channel, int value)
{
    auto lock = LockDevice();
    Select(channel).WriteInt(kIntValueTag, value);
}

double DeviceFuelFlowImpl::GetChannelFloat10(int channel)
{
    auto lock = LockDevice();
    return Select(channel).FloatOr(kRealValueTag, 0.0f);
}

void DeviceFuelFlowImpl::SetChannelFloat10(int channel, double value)
{
    auto lock = LockDevice();
    Select(channel).WriteFloat(kRealValueTag, float(value));
}

bool DeviceFuelFlowImpl::SetChannelInt15(int channel, int value)
{
    auto lock = LockDevice();
    return Select(channel).WriteInt(kChannelInt15Tag, value);
}

bool DeviceFuelFlowImpl::SetFlowTable(int channel, const FlowTable& table)
{
    // The page carries the table in its first bytes; the rest is sent as zeros.
    uint8_t page[kPageSize] = {};
    memcpy(page, &table, sizeof table);
    // The page is built before taking the lock, so the lock covers only the selector and the page
    // write.
    auto lock = LockDevice();
    return Select(channel).WritePage(tagPage512, kFlowTablePage, page);
}

bool DeviceFuelFlowImpl::GetChannelReserved(int, int* value)
{
    // Never asks the device: it always reports 0 and failure.
    if (value)
        *value = 0;
    return false;
}

bool DeviceFuelFlowImpl::GetFlowTable(int channel, FlowTable& table)
{
    uint8_t page[kPageSize] = {};
    bool valid = false;
    {
        // The inner scope releases the lock before the copy.
        auto lock = LockDevice();
        valid = Select(channel).ReadPage(tagPage512, kFlowTablePage, page);
    }
    // On a failed read the zeroed page is still copied out, so the table becomes zeros and the
    // result is false.
    memcpy(&table, page, sizeof table);
    return valid;
}

bool DeviceFuelFlowImpl::GetChannelFloat18(int channel, float* value)
{
    auto lock = LockDevice();
    float read = 0.0f;
    bool valid = Select(channel).ReadFloat(kChannelFloat18Tag, read);
    if (value)
        *value = valid ? read : 0.0f;
    return valid;
}

int DeviceFuelFlowImpl::GetChannelKind(int channel)
{
    auto lock = LockDevice();
    // The fallback kind of 0 makes GetChannelValue and SetChannelValue treat an unreadable kind as
    // an integer channel.
    return Select(channel).SignedByteOr(kKindByte, 0);
}

void DeviceFuelFlowImpl::SetChannelKind(int channel, unsigned char kind)
{
    auto lock = LockDevice();
    Select(channel).WriteByte(kKindByte, kind);
}

void DeviceFuelFlowImpl::ResetChannel(int channel)
{
    auto lock = LockDevice();
    // The reset is a command byte written right after the selector, so it applies to the selected
    // channel.
    Select(channel).WriteByte(kCommandByte, kResetChannelCommand);
}

float DeviceFuelFlowImpl::GetThousandths(uint32_t number)
{
    auto lock = LockDevice();
    // For example, a stored 1500 reads as 1.5. The division is done in double, which keeps the
    // fraction before narrowing to float.
    return float(Requests().IntOr(number, 0) / 1000.0);
}

void DeviceFuelFlowImpl::SetThousandths(uint32_t number, float value)
{
    auto lock = LockDevice();
    // For example, 1.5f is sent as 1500. The product is formed in double before TruncateToInt.
    Requests().WriteInt(number, TruncateToInt(double(value) * 1000.0));
}

float DeviceFuelFlowImpl::GetInt51()
{
    auto lock = LockDevice();
    return float(Requests().IntOr(kInt51Tag, 0));
}

void DeviceFuelFlowImpl::SetInt51(float value)
{
    auto lock = LockDevice();
    Requests().WriteInt(kInt51Tag, TruncateToInt(value));
}

void DeviceFuelFlowImpl::SetInt45(int value)
{
    // Zero and negative values are dropped without any request. GetInt45 uses -1 as its fallback.
    if (value <= 0)
        return;
    auto lock = LockDevice();
    Requests().WriteInt(kInt45Tag, value);
}

int DeviceFuelFlowImpl::GetInt45()
{
    auto lock = LockDevice();
    return Requests().IntOr(kInt45Tag, -1);
}

float DeviceFuelFlowImpl::GetFloat20()
{
    auto lock = LockDevice();
    return Requests().FloatOr(kFloat20Tag, 0.0f);
}

void DeviceFuelFlowImpl::SetFloat20(float value)
{
    auto lock = LockDevice();
    Requests().WriteFloat(kFloat20Tag, value);
}

}  // namespace Linkora
