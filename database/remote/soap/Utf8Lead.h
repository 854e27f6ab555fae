#pragma once
// The runtime's UTF-8 decoder, as far as the readers of a reply need it: after
// a lead byte from 0xC0 on and one continuation byte, it takes the bytes a
// character of that lead would have, unlooked at, whatever they are, and
// makes a character of the low bits of each (an overlong form gives a blank
// or a '/' as well as any other); a text declared ISO-8859-1 takes none.

#include <cstdint>

namespace Vaultra {
namespace Soap {

inline bool IsUtf8Lead(unsigned char c)
{
    return c >= 0xC0;
}

inline bool IsUtf8Continuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The bytes taken after the lead byte and its first continuation byte.
inline std::uint8_t Utf8BytesTaken(unsigned char lead)
{
    return lead < 0xE0 ? 0 : lead < 0xF0 ? 1 : lead < 0xF8 ? 2 : lead < 0xFC ? 3 : 4;
}

// The bits the lead byte gives the character; each byte after it adds six.
inline std::uint32_t Utf8LeadBits(unsigned char lead)
{
    return lead & (lead < 0xE0 ? 0x1Fu : lead < 0xF0 ? 0x0Fu : lead < 0xF8 ? 0x07u : lead < 0xFC ? 0x03u : 0x01u);
}

inline std::uint32_t Utf8AddByte(std::uint32_t character, unsigned char c)
{
    return character << 6 | (c & 0x3Fu);
}

}  // namespace Soap
}  // namespace Vaultra
