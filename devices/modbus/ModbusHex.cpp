/*
 * Converts bytes to and from upper-case hexadecimal text for ASCII frames; decoding validates the
 * whole input before writing.
 */
#include "devices/modbus/ModbusHex.h"

#include "devices/ModbusStatus.h"

namespace Linkora {

namespace {

const char kDigits[] = "0123456789ABCDEF";

// Lower-case letters are not digits of this text.
int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

int HexEncode(int length, const uint8_t* bytes, char* text)
{
    for (int i = 0; i < length; ++i) {
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 0x0F];
    }
    // A zero or negative length writes nothing and returns 0.
    return length > 0 ? 2 * length : 0;
}

int HexDecode(int count, const char* text, uint8_t* bytes)
{
    if (count < 2 || count > kMaxHexText || count % 2 != 0)
        return kHexBadLength;
    // Every character is checked before any byte is written, so a rejected text leaves `bytes`
    // unchanged. "1A" decodes to the single byte 0x1A.
    for (int i = 0; i < count; ++i) {
        if (DigitValue(text[i]) < 0)
            return modbusBadFrame;
    }
    for (int i = 0; i < count / 2; ++i)
        bytes[i] = uint8_t(DigitValue(text[2 * i]) << 4 | DigitValue(text[2 * i + 1]));
    return count / 2;
}

}  // namespace Linkora
