#pragma once
// The loggers' tag protocol as the simulated logger speaks it, written from the
// protocol description on its own (the library's framing is not used here, so
// the two check each other).
//
//   header (9 bytes): address u32, command u8, tag u32, little-endian
//   read request:  header, sum16(header)
//   read reply:    header, value, sum16(header) + sum16(value)
//   absent reply:  header with command | 0x80, sum16(header)
//   write request: header with command 0x10 + type, value, sum16(header + value)
//   write reply:   echoed header (command | 0x80 when refused), sum16(header)

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Sim {

using Bytes = std::vector<uint8_t>;

enum class Type : uint8_t {
    Bit = 0,
    Byte = 1,
    Int = 2,
    Real = 3,
    Page64 = 4,
    Page512 = 5,
    Page1024 = 6,
    Page16 = 7,
};

const uint32_t kFlashBase = 0x80000000u;

// Value length of a type: 1, 1, 4, 4, 64, 512, 1024, 16.
size_t LengthOf(Type type);

uint16_t Sum16(const uint8_t* bytes, size_t count);
void AppendU32(Bytes& out, uint32_t value);
void AppendU16(Bytes& out, uint16_t value);
uint32_t U32At(const Bytes& bytes, size_t offset);

Bytes Header(uint32_t address, uint8_t command, uint32_t tag);
// Complete frames, as a master sends them and as a logger answers.
Bytes ReadRequest(uint32_t address, Type type, uint32_t tag);
Bytes WriteRequest(uint32_t address, Type type, uint32_t tag, const Bytes& value);
Bytes ValueReply(uint32_t address, Type type, uint32_t tag, const Bytes& value);
Bytes AbsentReply(uint32_t address, Type type, uint32_t tag);
Bytes WriteReply(uint32_t address, Type type, uint32_t tag, bool accepted);

// Values as the wire carries them.
Bytes IntBytes(int32_t value);
Bytes RealBytes(float value);
int32_t IntOf(const Bytes& value);
float RealOf(const Bytes& value);

std::string Hex(const Bytes& bytes);

// One request taken off the line.
struct Request {
    uint32_t address = 0;
    uint8_t command = 0;
    uint32_t tag = 0;
    Bytes value;  // writes only
    Bytes raw;    // the whole frame

    bool IsWrite() const { return command >= 0x10; }
    Type TagType() const { return Type(command & 0x0F); }
    // Short form for comparing request sequences: "R int 2", "W byte 4 5",
    // "W real 12 1.5", "R page64 80000013"; written pages show no value.
    std::string Brief() const;
};

// Takes the first complete request off the front of `input`. Bytes that start
// no valid frame (unknown command, wrong checksum) are dropped one by one and
// counted in `dropped`. False while a frame is still incomplete.
bool TakeRequest(Bytes& input, Request& request, size_t& dropped);

}  // namespace Sim
