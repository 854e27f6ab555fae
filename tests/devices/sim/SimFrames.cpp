/*
 * Builds and parses the frames of the tag protocol. Little-endian helpers lay out the 9-byte
 * header, and Sealed appends a 16-bit sum of every byte before it. The request and reply builders
 * differ only in the command byte they put in the header and in whether a value follows. The value
 * helpers convert ints and floats to and from their 4-byte wire form. TakeRequest works the other
 * way, cutting checked frames off the front of a growing input buffer, and Request::Brief turns
 * each parsed frame into a short text.
 */
#include "tests/devices/sim/SimFrames.h"

#include <cstdio>
#include <cstring>

namespace Sim {

size_t LengthOf(Type type)
{
    static const size_t kLengths[] = {1, 1, 4, 4, 64, 512, 1024, 16};
    // The & 7 keeps the index inside the eight entries whatever the byte holds; Page512 (5), for
    // example, gives 512.
    return kLengths[size_t(type) & 7];
}

uint16_t Sum16(const uint8_t* bytes, size_t count)
{
    // The sum is kept in an unsigned int and only its low 16 bits are returned, so three 0xFF
    // bytes give 0x02FD.
    unsigned sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += bytes[i];
    return uint16_t(sum & 0xFFFF);
}

void AppendU32(Bytes& out, uint32_t value)
{
    // Least significant byte first: 0x11223344 is appended as 44 33 22 11.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(value >> shift));
}

void AppendU16(Bytes& out, uint16_t value)
{
    out.push_back(uint8_t(value & 0xFF));
    out.push_back(uint8_t(value >> 8));
}

uint32_t U32At(const Bytes& bytes, size_t offset)
{
    uint32_t value = 0;
    // Walks the four bytes from the highest down, so the byte at `offset` ends up lowest; the
    // caller must have four bytes there, since nothing is checked.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | bytes[offset + i];
    return value;
}

// Always 9 bytes: address at 0, command at 4, tag at 5, which are the offsets TakeRequest reads
// back.
Bytes Header(uint32_t address, uint8_t command, uint32_t tag)
{
    Bytes out;
    AppendU32(out, address);
    out.push_back(command);
    AppendU32(out, tag);
    return out;
}

namespace {

Bytes Sealed(Bytes frame)
{
    // The sum covers the whole frame built so far and is appended low byte first.
    AppendU16(frame, Sum16(frame.data(), frame.size()));
    return frame;
}

}  // namespace

Bytes ReadRequest(uint32_t address, Type type, uint32_t tag)
{
    return Sealed(Header(address, uint8_t(type), tag));
}

Bytes WriteRequest(uint32_t address, Type type, uint32_t tag, const Bytes& value)
{
    // Write commands are 0x10 plus the type, so a write of an integer carries 0x12.
    Bytes frame = Header(address, uint8_t(0x10 + uint8_t(type)), tag);
    frame.insert(frame.end(), value.begin(), value.end());
    return Sealed(frame);
}

Bytes ValueReply(uint32_t address, Type type, uint32_t tag, const Bytes& value)
{
    Bytes frame = Header(address, uint8_t(type), tag);
    frame.insert(frame.end(), value.begin(), value.end());
    return Sealed(frame);
}

Bytes AbsentReply(uint32_t address, Type type, uint32_t tag)
{
    // An absent value sets the high bit of the read command, so a missing integer answers 0x82.
    return Sealed(Header(address, uint8_t(0x80 | uint8_t(type)), tag));
}

Bytes WriteReply(uint32_t address, Type type, uint32_t tag, bool accepted)
{
    uint8_t command = uint8_t(0x10 + uint8_t(type));
    // A refused write echoes the write command with the high bit set, e.g. 0x12 becomes 0x92.
    return Sealed(Header(address, accepted ? command : uint8_t(command | 0x80), tag));
}

Bytes IntBytes(int32_t value)
{
    Bytes out;
    AppendU32(out, uint32_t(value));
    return out;
}

Bytes RealBytes(float value)
{
    uint32_t word;
    // Copies the float's bit pattern unchanged, so 1.5f (0x3FC00000) goes out as 00 00 C0 3F.
    memcpy(&word, &value, 4);
    Bytes out;
    AppendU32(out, word);
    return out;
}

int32_t IntOf(const Bytes& value)
{
    // Values shorter than four bytes read as 0; longer ones use only their first four bytes.
    return value.size() >= 4 ? int32_t(U32At(value, 0)) : 0;
}

float RealOf(const Bytes& value)
{
    uint32_t word = value.size() >= 4 ? U32At(value, 0) : 0;
    float real;
    memcpy(&real, &word, 4);
    return real;
}

std::string Hex(const Bytes& bytes)
{
    std::string out;
    char digits[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Four chars hold a space, two hex digits and the terminator; only the first byte goes
        // without a leading space.
        snprintf(digits, sizeof digits, i ? " %02X" : "%02X", bytes[i]);
        out += digits;
    }
    return out;
}

std::string Request::Brief() const
{
    static const char* const kNames[] = {"bit", "byte", "int", "real", "page64", "page512", "page1024", "page16"};
    char number[16];
    // Tags at or above kFlashBase are flash pages and print as 8 hex digits, so 0x80000013 shows
    // as "80000013"; all other tags print in decimal.
    snprintf(number, sizeof number, tag >= kFlashBase ? "%08X" : "%u", tag);
    // Only the low three bits pick the name, so a write command such as 0x12 names "int", the same
    // as the read 0x02.
    std::string text = std::string(IsWrite() ? "W " : "R ") + kNames[command & 7] + " " + number;
    char shown[32] = "";
    // Reads never show a value; writes of other one-byte types such as bit or byte show that byte,
    // and page writes show nothing.
    if (IsWrite() && TagType() == Type::Int)
        snprintf(shown, sizeof shown, " %d", IntOf(value));
    else if (IsWrite() && TagType() == Type::Real)
        snprintf(shown, sizeof shown, " %g", double(RealOf(value)));
    else if (IsWrite() && value.size() == 1)
        snprintf(shown, sizeof shown, " %u", value[0]);
    return text + shown;
}

bool TakeRequest(Bytes& input, Request& request, size_t& dropped)
{
    for (;;) {
        // Fewer than 9 bytes cannot yet hold the command byte at offset 4.
        if (input.size() < 9)
            return false;
        uint8_t command = input[4];
        size_t length = 0;
        // A read is header plus sum, 11 bytes; a write adds its type's value, so a write of an
        // integer (0x12) is 9 + 4 + 2 = 15 bytes and one of page1024 (0x16) is 1035.
        if (command <= 0x07)
            length = 11;
        else if (command >= 0x10 && command <= 0x17)
            length = 9 + LengthOf(Type(command & 0x0F)) + 2;
        // For a known command whose frame is not complete, the loop waits with the input left
        // untouched; an unknown command leaves length at 0 and falls through to dropping a byte.
        if (length != 0 && input.size() < length)
            return false;
        if (length != 0) {
            // The stored sum is little-endian in the frame's last two bytes.
            uint16_t sum = uint16_t(input[length - 2] | input[length - 1] << 8);
            if (sum == Sum16(input.data(), length - 2)) {
                request.address = U32At(input, 0);
                request.command = command;
                request.tag = U32At(input, 5);
                // For reads, length - 2 is 9, so the value is empty.
                request.value.assign(input.begin() + 9, input.begin() + long(length) - 2);
                request.raw.assign(input.begin(), input.begin() + long(length));
                // The consumed frame is removed so that the next call starts at the following
                // byte.
                input.erase(input.begin(), input.begin() + long(length));
                return true;
            }
        }
        // Dropping a single byte and trying again finds a valid frame that starts anywhere inside
        // the garbage; `request` is only written on success.
        input.erase(input.begin());
        ++dropped;
    }
}

}  // namespace Sim
