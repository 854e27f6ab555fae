/*
 * Supplies the byte-level pieces of the tag protocol. These are the value length of each type
 * code, the 16-bit additive checksum, little-endian packing of 16- and 32-bit fields, and the
 * 9-byte header with its echo comparison.
 */
#include "devices/tag/TagFrames.h"

namespace Linkora {

size_t TagValueLength(TagType type)
{
    switch (type) {
    case tagBit:
    case tagByte: return 1;
    case tagInt:
    case tagFloat: return 4;
    case tagPage16: return 16;
    case tagPage64: return 64;
    case tagPage512: return 512;
    case tagPage1024: return 1024;
    }
    // Reached for a code outside the enum; ReadText and WriteText reject such a type through this
    // 0.
    return 0;
}

uint16_t Checksum(const uint8_t* bytes, size_t count)
{
    uint16_t sum = 0;
    // The sum wraps at 65536: 300 bytes of 0xFF add up to 76500, which is stored as 10964.
    for (size_t i = 0; i < count; ++i)
        sum = uint16_t(sum + bytes[i]);
    return sum;
}

void PutU32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

uint32_t GetU32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void PutU16(uint8_t* at, uint16_t value)
{
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

uint16_t GetU16(const uint8_t* at)
{
    return uint16_t(at[0] | at[1] << 8);
}

void TagHeader::Put(uint8_t* at) const
{
    PutU32(at, address);
    at[4] = command;
    // Address takes bytes 0 to 3, the command byte 4, and the tag bytes 5 to 8.
    PutU32(at + 5, tag);
}

TagHeader TagHeader::Get(const uint8_t* at)
{
    TagHeader header;
    header.address = GetU32(at);
    header.command = at[4];
    header.tag = GetU32(at + 5);
    return header;
}

bool TagHeader::Matches(const TagHeader& request) const
{
    return address == request.address && tag == request.tag &&
           uint8_t(command & ~kRefusedBit) == request.command;
}

}  // namespace Linkora
