#pragma once
// Frames of the tag protocol. Multi-byte fields are little-endian.
//   request header (9 bytes): address (u32), command (u8), tag number (u32)
//   read request: header, checksum of the header
//   read reply: header, value, checksum of header and value; an absent tag is
//     answered with bit 7 of the command set and no value
//   write request: header, value, checksum of header and value
//   write reply: echoed header (bit 7 set when refused), its checksum
// The checksum is the 16-bit sum of the bytes it covers.

#include <cstddef>
#include <cstdint>

namespace Linkora {

// Wire codes of the tag types; the write command is 0x10 plus the code.
enum TagType : uint8_t {
    tagBit = 0,
    tagByte = 1,
    tagInt = 2,
    tagFloat = 3,
    tagPage64 = 4,
    tagPage512 = 5,
    tagPage1024 = 6,
    tagPage16 = 7,
};

const uint8_t kWriteCommand = 0x10;
const uint8_t kRefusedBit = 0x80;
const size_t kHeaderSize = 9;
const size_t kChecksumSize = 2;

size_t TagValueLength(TagType type);

uint16_t Checksum(const uint8_t* bytes, size_t count);

void PutU32(uint8_t* at, uint32_t value);
uint32_t GetU32(const uint8_t* at);
void PutU16(uint8_t* at, uint16_t value);
uint16_t GetU16(const uint8_t* at);

struct TagHeader {
    uint32_t address = 0;
    uint8_t command = 0;
    uint32_t tag = 0;

    void Put(uint8_t* at) const;
    static TagHeader Get(const uint8_t* at);
    // The same request: address and tag equal, commands equal without bit 7.
    bool Matches(const TagHeader& request) const;
};

}  // namespace Linkora
