#pragma once
// Serial parameters of a Modbus master, derived from the line's baud rate.

#include <cstdint>

#include "devices/LinkoraApi.h"

namespace CommonData {

struct MB_SERIAL_INFO {
    uint8_t mode = 0;          // 0 RTU, 1 ASCII, 2 TCP
    int32_t frameTimeout = 0;  // ms an RTU reply may go on arriving after its first read
    int32_t pollInterval = 0;  // ms between the reads of an RTU reply
    int32_t replyTimeout = 0;  // whole seconds to wait for the first bytes of a reply
};

}  // namespace CommonData

namespace Linkora {

// RTU: three and a half characters of 8 bits at the baud rate, poll every
// 2 ms; ASCII: 3 and 2; other modes keep the record's times. The reply
// time-out takes the frame time-out's number, counted in seconds.
LINKORA_API void FillSerialInfo(int mode, int baudRate, CommonData::MB_SERIAL_INFO& info);

}  // namespace Linkora
