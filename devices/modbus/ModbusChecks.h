#pragma once
// The frame checks: CRC-16 of RTU frames and LRC of ASCII frames.

#include <cstdint>

namespace Linkora {

// The two RTU check bytes of `bytes`, the byte sent first in the high half;
// 0xFFFD for no bytes.
uint16_t ModbusCrc16(int length, const uint8_t* bytes);

// The two's complement of the 8-bit sum of `bytes`; 0xFD for no bytes.
uint8_t ModbusLrc(int length, const uint8_t* bytes);

}  // namespace Linkora
