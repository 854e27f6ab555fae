/*
 * Pairs an ILowLevelTag with one device address so that callers pass only a tag number. Each call
 * folds the low-level result and its valid or ok flag into one boolean. Page calls dispatch on the
 * page type, and the text helpers go through a zero-padded page of that type's length. The ...Or
 * helpers turn any failed or absent read into the caller's fallback. A null tag object makes every
 * call fail without sending.
 */
#include "devices/tag/TagRequests.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Linkora {

bool TagRequests::ReadBit(uint32_t number, bool& value)
{
    bool valid = false;
    // Success needs both a completed exchange and the tag's presence, so an absent tag gives false
    // although the low-level call returned true.
    return tag_ && tag_->ReadBit(address_, number, &value, &valid) && valid;
}

bool TagRequests::ReadByte(uint32_t number, uint8_t& value)
{
    bool valid = false;
    return tag_ && tag_->ReadByte(address_, number, &value, &valid) && valid;
}

bool TagRequests::ReadInt(uint32_t number, int& value)
{
    bool valid = false;
    return tag_ && tag_->ReadInt(address_, number, &value, &valid) && valid;
}

bool TagRequests::ReadFloat(uint32_t number, float& value)
{
    bool valid = false;
    return tag_ && tag_->ReadFloat(address_, number, &value, &valid) && valid;
}

bool TagRequests::ReadPage(TagType type, uint32_t number, void* buffer)
{
    if (!tag_)
        return false;
    bool valid = false;
    bool done = false;
    switch (type) {
    case tagPage16: done = tag_->ReadPage16(address_, number, buffer, &valid); break;
    case tagPage64: done = tag_->ReadPage64(address_, number, buffer, &valid); break;
    case tagPage512: done = tag_->ReadPage512(address_, number, buffer, &valid); break;
    case tagPage1024: done = tag_->ReadPage1024(address_, number, buffer, &valid); break;
    // Bit, byte, int, float and unknown codes end here without sending anything.
    default: return false;
    }
    return done && valid;
}

bool TagRequests::WriteBit(uint32_t number, bool value)
{
    bool ok = false;
    return tag_ && tag_->WriteBit(address_, number, value, &ok) && ok;
}

bool TagRequests::WriteByte(uint32_t number, uint8_t value)
{
    bool ok = false;
    return tag_ && tag_->WriteByte(address_, number, value, &ok) && ok;
}

bool TagRequests::WriteInt(uint32_t number, int value)
{
    bool ok = false;
    return tag_ && tag_->WriteInt(address_, number, value, &ok) && ok;
}

bool TagRequests::WriteFloat(uint32_t number, float value)
{
    bool ok = false;
    return tag_ && tag_->WriteFloat(address_, number, value, &ok) && ok;
}

bool TagRequests::WritePage(TagType type, uint32_t number, const void* buffer)
{
    if (!tag_)
        return false;
    bool ok = false;
    bool done = false;
    switch (type) {
    case tagPage16: done = tag_->WritePage16(address_, number, buffer, &ok); break;
    case tagPage64: done = tag_->WritePage64(address_, number, buffer, &ok); break;
    case tagPage512: done = tag_->WritePage512(address_, number, buffer, &ok); break;
    case tagPage1024: done = tag_->WritePage1024(address_, number, buffer, &ok); break;
    default: return false;
    }
    return done && ok;
}

bool TagRequests::ReadText(TagType type, uint32_t number, std::string& text)
{
    // A non-page type such as tagInt still gets a 4-byte buffer, but ReadPage rejects it and the
    // result is false. Only a length of 0 stops here.
    std::vector<char> page(TagValueLength(type), 0);
    text.clear();
    if (page.empty())
        return false;
    bool valid = ReadPage(type, number, page.data());
    if (valid)
        text.assign(page.data(), strnlen(page.data(), page.size()));
    return valid;
}

bool TagRequests::WriteText(TagType type, uint32_t number, const std::string& text)
{
    std::vector<char> page(TagValueLength(type), 0);
    if (page.empty())
        return false;
    // A 20-character text in a 16-byte page keeps its first 16 bytes with no terminating zero; a
    // shorter text is followed by the vector's zeros.
    memcpy(page.data(), text.data(), std::min(text.size(), page.size()));
    return WritePage(type, number, page.data());
}

bool TagRequests::BitOr(uint32_t number, bool fallback)
{
    bool value = false;
    return ReadBit(number, value) ? value : fallback;
}

uint8_t TagRequests::ByteOr(uint32_t number, uint8_t fallback)
{
    uint8_t value = 0;
    return ReadByte(number, value) ? value : fallback;
}

int TagRequests::IntOr(uint32_t number, int fallback)
{
    int value = 0;
    return ReadInt(number, value) ? value : fallback;
}

int TagRequests::SignedByteOr(uint32_t number, int fallback)
{
    uint8_t value = 0;
    // The int8_t conversion maps 128 to 255 onto -128 to -1, so 200 reads as -56.
    return ReadByte(number, value) ? int(int8_t(value)) : fallback;
}

float TagRequests::FloatOr(uint32_t number, float fallback)
{
    float value = 0;
    return ReadFloat(number, value) ? value : fallback;
}

}  // namespace Linkora
