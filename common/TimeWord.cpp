#include "common/TimeWord.h"

namespace CommonData {

uint32_t PackTimeWord(const DateTime& time)
{
    uint32_t year = uint32_t(time.year - 2000) & 0x3F;
    return (uint32_t(time.second) & 0x3F) | ((uint32_t(time.minute) & 0x3F) << 6) |
           ((uint32_t(time.hour) & 0x1F) << 12) | ((uint32_t(time.day) & 0x1F) << 17) |
           ((uint32_t(time.month) & 0x0F) << 22) | (year << 26);
}

DateTime UnpackTimeWord(uint32_t word)
{
    DateTime time;
    time.second = word & 0x3F;
    time.minute = (word >> 6) & 0x3F;
    time.hour = (word >> 12) & 0x1F;
    time.day = (word >> 17) & 0x1F;
    time.month = (word >> 22) & 0x0F;
    time.year = uint16_t(2000 + (word >> 26));
    return time;
}

}  // namespace CommonData
