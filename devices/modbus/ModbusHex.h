#pragma once
// The hexadecimal text of ASCII frames: two upper-case characters per byte,
// high nibble first.

#include <cstdint>

namespace Linkora {

// The longest text an ASCII frame carries.
const int kMaxHexText = 510;

// Writes 2 × length characters (no terminator) and returns that count.
int HexEncode(int length, const uint8_t* bytes, char* text);

// Decodes `count` characters into count / 2 bytes and returns that number;
// kHexBadLength for an odd count, fewer than 2 or more than kMaxHexText
// characters, -1 for a character that is not "0"-"9" or "A"-"F".
int HexDecode(int count, const char* text, uint8_t* bytes);

}  // namespace Linkora
