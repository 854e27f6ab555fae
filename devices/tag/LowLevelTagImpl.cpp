/*
 * Carries tag reads and writes over an IDataStream. Each typed Read or Write packs or unpacks its
 * value little-endian and calls ReadTag or WriteTag, which build the frame and its checksum once.
 * They then hand an attempt lambda to Attempts, which repeats it and reports the number of tries
 * to the serial line. Each attempt holds the line, purges it, sends the request and checks the
 * reply's length, checksum and echoed header. status_ keeps the last outcome for GetLastStatus and
 * for the typed wrappers, which use it to decide whether to touch the caller's value.
 */
#include "devices/tag/LowLevelTagImpl.h"

#include <cstring>
#include <vector>

#include "common/Paths.h"
#include "devices/LowLevelTagFactory.h"
#include "devices/StopScope.h"
#include "devices/stream/ISerialLine.h"

namespace Linkora {

namespace {

const int kTraceFlags = 1;
const int kTraceMinLevel = 10;

}  // namespace

// A null or closed stream is accepted here; every request on the object then fails at
// HasOpenStream with tagStatusNoStream.
ILowLevelTag* LowLevelTagFactory::CreateInstance(IDataStream* stream)
{
    auto* tag = new LowLevelTagImpl;
    tag->SetStream(stream);
    return tag;
}

LowLevelTagImpl::LowLevelTagImpl()
{
    // Tracing goes to LowLevelTag.log in the app data folder; when no path can be made, Open gets
    // null instead of an empty name.
    std::string path = Common::MakerFilePath(Common::GetAppDataFolder(), "LowLevelTag.log");
    Open("LowLevelTag", kTraceFlags, kTraceMinLevel, path.empty() ? nullptr : path.c_str());
    SetEnabled(true);
    SetName("");
}

bool LowLevelTagImpl::HasOpenStream()
{
    if (stream_ && stream_->IsOpen())
        return true;
    // Only this status means nothing was sent, and the typed Read wrappers leave the caller's
    // value untouched on it.
    status_ = tagStatusNoStream;
    return false;
}

// A stream of another kind than a serial line has nothing to hold or count.
std::unique_lock<std::recursive_mutex> LowLevelTagImpl::HoldLine()
{
    if (auto* line = dynamic_cast<ISerialLine*>(stream_.Get()))
        return line->HoldLine();
    return std::unique_lock<std::recursive_mutex>();
}

void LowLevelTagImpl::CountAttempts(int attempts)
{
    if (auto* line = dynamic_cast<ISerialLine*>(stream_.Get()))
        line->CountAttempts(attempts);
}

// A stop is looked at between attempts: whoever asked for it waits for the
// attempt in progress only, not for the retries of a silent line.
template <class Attempt>
void LowLevelTagImpl::Attempts(Attempt attempt)
{
    if (StopRequested()) {
        status_ = tagStatusStopped;
        return;
    }
    int attempts = 0;
    // With the default retryCount_ of 50, a silent line makes 51 attempts; with 0, as under
    // SingleAttempts, exactly one. A stop seen after a failed attempt ends the loop with that
    // attempt's failure status, not tagStatusStopped.
    do {
        ++attempts;
        status_ = attempt();
    } while (status_ != tagStatusOk && attempts < retryCount_ + 1 && !StopRequested());
    // Counted even when the first attempt succeeds, which reports 1.
    CountAttempts(attempts);
}

bool LowLevelTagImpl::ReadTag(uint32_t address, uint32_t tag, TagType type, uint8_t* value, bool* valid)
{
    if (!HasOpenStream())
        return false;

    // A read command is the bare type code, and the request is the 9-byte header plus its 2-byte
    // checksum, 11 bytes in all.
    TagHeader sent{address, uint8_t(type), tag};
    uint8_t request[kHeaderSize + kChecksumSize];
    sent.Put(request);
    PutU16(request + kHeaderSize, Checksum(request, kHeaderSize));

    // A code outside the enum gives length 0, so the reply buffer holds just the two checksum
    // bytes.
    size_t length = TagValueLength(type);
    std::vector<uint8_t> reply(length + kChecksumSize);
    bool present = false;
    // Each attempt resets `present`, so only the last attempt's answer counts.
    Attempts([&] { return ReadAttempt(request, sent, reply.data(), length, present); });

    // The caller's buffer must hold `length` bytes. It is zeroed when the tag is absent or the
    // exchange failed, so no earlier data is left in it.
    if (status_ == tagStatusOk && present)
        memcpy(value, reply.data(), length);
    else
        memset(value, 0, length);
    if (valid)
        *valid = status_ == tagStatusOk && present;
    // True for a completed exchange even when the tag is absent; `valid` tells those apart.
    return status_ == tagStatusOk;
}

uint8_t LowLevelTagImpl::ReadAttempt(const uint8_t* request, const TagHeader& sent, uint8_t* reply, size_t length,
                                     bool& present)
{
    present = false;
    auto line = HoldLine();
    // The purge happens under the hold and before the write, so leftovers from an earlier attempt
    // on the line are not taken as this reply.
    stream_->Purge();
    unsigned count = 0;
    stream_->Write(request, kHeaderSize + kChecksumSize, &count);
    if (count < kHeaderSize + kChecksumSize)
        return tagStatusShortWrite;

    uint8_t header[kHeaderSize];
    stream_->Read(header, kHeaderSize, &count);
    if (count < kHeaderSize)
        return tagStatusShortRead;
    TagHeader received = TagHeader::Get(header);

    // An absent tag's reply has no value bytes, only the header's checksum, so `present` stays
    // false.
    if (received.command & kRefusedBit) {
        uint8_t checksum[kChecksumSize];
        stream_->Read(checksum, kChecksumSize, &count);
        if (count < kChecksumSize)
            return tagStatusShortRead;
        if (GetU16(checksum) != Checksum(header, kHeaderSize))
            return tagStatusBadReply;
    } else {
        stream_->Read(reply, unsigned(length + kChecksumSize), &count);
        if (count < length + kChecksumSize)
            return tagStatusShortRead;
        // The checksum is the sum of two partial sums, wrapping at 16 bits. For example, a header
        // sum of 0xFFF0 plus a value sum of 0x0020 gives 0x0010.
        uint16_t expected = uint16_t(Checksum(header, kHeaderSize) + Checksum(reply, length));
        if (GetU16(reply + length) != expected)
            return tagStatusBadReply;
        present = true;
    }
    // The echo is checked after the checksum, so a well-formed reply for another address, tag or
    // command still fails the attempt and is retried.
    if (!received.Matches(sent)) {
        present = false;
        return tagStatusBadReply;
    }
    return tagStatusOk;
}

bool LowLevelTagImpl::WriteTag(uint32_t address, uint32_t tag, TagType type, const uint8_t* value, bool* ok)
{
    if (!HasOpenStream())
        return false;

    // A write command is 0x10 plus the type code, for example 0x13 for a float.
    TagHeader sent{address, uint8_t(kWriteCommand + type), tag};
    uint8_t header[kHeaderSize];
    sent.Put(header);
    size_t length = TagValueLength(type);
    uint8_t checksum[kChecksumSize];
    // The value does not change between attempts, so its checksum is computed once here.
    PutU16(checksum, uint16_t(Checksum(header, kHeaderSize) + Checksum(value, length)));

    bool accepted = false;
    // Cleared up front so that a stop before any attempt leaves it false.
    if (ok)
        *ok = false;
    Attempts([&] { return WriteAttempt(header, value, length, checksum, sent, accepted); });

    if (ok)
        *ok = status_ == tagStatusOk && accepted;
    return status_ == tagStatusOk;
}

uint8_t LowLevelTagImpl::WriteAttempt(const uint8_t* header, const uint8_t* value, size_t length,
                                      const uint8_t* checksum, const TagHeader& sent, bool& accepted)
{
    accepted = false;
    auto line = HoldLine();
    stream_->Purge();
    unsigned count = 0;
    // Header, value and checksum go out in three writes; a short count in any of them fails the
    // attempt before anything is read.
    stream_->Write(header, kHeaderSize, &count);
    if (count < kHeaderSize)
        return tagStatusShortWrite;
    stream_->Write(value, unsigned(length), &count);
    if (count < length)
        return tagStatusShortWrite;
    stream_->Write(checksum, kChecksumSize, &count);
    if (count < kChecksumSize)
        return tagStatusShortWrite;

    // The write reply is the echoed header and its checksum, 11 bytes, with no value.
    uint8_t reply[kHeaderSize + kChecksumSize];
    stream_->Read(reply, sizeof reply, &count);
    if (count < sizeof reply)
        return tagStatusShortRead;
    if (GetU16(reply + kHeaderSize) != Checksum(reply, kHeaderSize))
        return tagStatusBadReply;
    TagHeader received = TagHeader::Get(reply);
    if (!received.Matches(sent))
        return tagStatusBadReply;
    // A refusal still returns tagStatusOk, so a refused write is not retried and only `accepted`
    // reports it.
    accepted = (received.command & kRefusedBit) == 0;
    return tagStatusOk;
}

bool LowLevelTagImpl::ReadBit(uint32_t address, uint32_t tag, bool* value, bool* valid)
{
    uint8_t byte = 0;
    bool done = ReadTag(address, tag, tagBit, &byte, valid);
    // After a failed or absent read, ReadTag has zeroed the byte, so the value becomes false. It
    // is left alone only when no stream was open.
    if (value && status_ != tagStatusNoStream)
        *value = byte != 0;
    return done;
}

bool LowLevelTagImpl::WriteBit(uint32_t address, uint32_t tag, bool value, bool* ok)
{
    uint8_t byte = value ? 1 : 0;
    return WriteTag(address, tag, tagBit, &byte, ok);
}

bool LowLevelTagImpl::ReadByte(uint32_t address, uint32_t tag, uint8_t* value, bool* valid)
{
    uint8_t byte = 0;
    bool done = ReadTag(address, tag, tagByte, &byte, valid);
    if (value && status_ != tagStatusNoStream)
        *value = byte;
    return done;
}

bool LowLevelTagImpl::WriteByte(uint32_t address, uint32_t tag, uint8_t value, bool* ok)
{
    return WriteTag(address, tag, tagByte, &value, ok);
}

bool LowLevelTagImpl::ReadInt(uint32_t address, uint32_t tag, int* value, bool* valid)
{
    uint8_t bytes[4] = {};
    bool done = ReadTag(address, tag, tagInt, bytes, valid);
    // Four little-endian bytes taken as signed, so FF FF FF FF reads as -1.
    if (value && status_ != tagStatusNoStream)
        *value = int32_t(GetU32(bytes));
    return done;
}

bool LowLevelTagImpl::WriteInt(uint32_t address, uint32_t tag, int value, bool* ok)
{
    uint8_t bytes[4];
    PutU32(bytes, uint32_t(value));
    return WriteTag(address, tag, tagInt, bytes, ok);
}

bool LowLevelTagImpl::ReadFloat(uint32_t address, uint32_t tag, float* value, bool* valid)
{
    uint8_t bytes[4] = {};
    bool done = ReadTag(address, tag, tagFloat, bytes, valid);
    if (value && status_ != tagStatusNoStream) {
        uint32_t word = GetU32(bytes);
        // The decoded word's bits are copied into the float unchanged, with no numeric conversion.
        memcpy(value, &word, sizeof word);
    }
    return done;
}

bool LowLevelTagImpl::WriteFloat(uint32_t address, uint32_t tag, float value, bool* ok)
{
    uint32_t word = 0;
    memcpy(&word, &value, sizeof word);
    uint8_t bytes[4];
    PutU32(bytes, word);
    return WriteTag(address, tag, tagFloat, bytes, ok);
}

bool LowLevelTagImpl::ReadPage16(uint32_t address, uint32_t tag, void* buffer, bool* valid)
{
    // The buffer must hold the page's full 16 bytes, which ReadTag zeros when the read fails or
    // the tag is absent.
    return ReadTag(address, tag, tagPage16, static_cast<uint8_t*>(buffer), valid);
}

bool LowLevelTagImpl::WritePage16(uint32_t address, uint32_t tag, const void* buffer, bool* ok)
{
    return WriteTag(address, tag, tagPage16, static_cast<const uint8_t*>(buffer), ok);
}

bool LowLevelTagImpl::ReadPage64(uint32_t address, uint32_t tag, void* buffer, bool* valid)
{
    return ReadTag(address, tag, tagPage64, static_cast<uint8_t*>(buffer), valid);
}

bool LowLevelTagImpl::WritePage64(uint32_t address, uint32_t tag, const void* buffer, bool* ok)
{
    return WriteTag(address, tag, tagPage64, static_cast<const uint8_t*>(buffer), ok);
}

bool LowLevelTagImpl::ReadPage512(uint32_t address, uint32_t tag, void* buffer, bool* valid)
{
    return ReadTag(address, tag, tagPage512, static_cast<uint8_t*>(buffer), valid);
}

bool LowLevelTagImpl::WritePage512(uint32_t address, uint32_t tag, const void* buffer, bool* ok)
{
    return WriteTag(address, tag, tagPage512, static_cast<const uint8_t*>(buffer), ok);
}

bool LowLevelTagImpl::ReadPage1024(uint32_t address, uint32_t tag, void* buffer, bool* valid)
{
    return ReadTag(address, tag, tagPage1024, static_cast<uint8_t*>(buffer), valid);
}

bool LowLevelTagImpl::WritePage1024(uint32_t address, uint32_t tag, const void* buffer, bool* ok)
{
    return WriteTag(address, tag, tagPage1024, static_cast<const uint8_t*>(buffer), ok);
}

}  // namespace Linkora
