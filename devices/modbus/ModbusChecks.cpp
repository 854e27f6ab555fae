#include "devices/modbus/ModbusChecks.h"

#include <array>

namespace Linkora {

namespace {

// Modbus RTU's two lookup tables, both derived from the
// reflected polynomial 0xA001: one lookup per byte, no bit loop.
struct CrcTables {
    std::array<uint8_t, 256> high;
    std::array<uint8_t, 256> low;
};

constexpr CrcTables MakeCrcTables()
{
    CrcTables tables{};
    for (unsigned index = 0; index < 256; ++index) {
        unsigned crc = index;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
        // The table entry for `index` is the register after shifting the byte
        // through: its low byte feeds the first check byte, its high byte the
        // second.
        tables.high[index] = uint8_t(crc & 0xFF);
        tables.low[index] = uint8_t(crc >> 8);
    }
    return tables;
}

constexpr CrcTables kCrcTables = MakeCrcTables();

}  // namespace

uint16_t ModbusCrc16(int length, const uint8_t* bytes)
{
    if (length <= 0 || !bytes)
        return 0xFFFD;
    uint8_t first = 0xFF;
    uint8_t second = 0xFF;
    for (int i = 0; i < length; ++i) {
        unsigned index = unsigned(first ^ bytes[i]);
        first = uint8_t(second ^ kCrcTables.high[index]);
        second = kCrcTables.low[index];
    }
    return uint16_t(first << 8 | second);
}

uint8_t ModbusLrc(int length, const uint8_t* bytes)
{
    if (length <= 0 || !bytes)
        return 0xFD;
    unsigned sum = 0;
    for (int i = 0; i < length; ++i)
        sum += bytes[i];
    return uint8_t((256 - sum % 256) % 256);
}

}  // namespace Linkora
