#include "devices/MBSerialInfo.h"

#include "devices/modbus/ModbusFrames.h"

namespace Linkora {

void FillSerialInfo(int mode, int baudRate, CommonData::MB_SERIAL_INFO& info)
{
    info.mode = uint8_t(mode & 0xFF);
    if (info.mode == modbusRtu) {
        // Three and a half characters of 8 bits; a rate of 0 or less gives the
        // longest frame time-out a line can need (1200 baud's).
        double rate = baudRate > 0 ? baudRate : 1200;
        info.frameTimeout = int32_t(3.5 * 8 * 1000 / rate);
        info.pollInterval = 2;
    } else if (info.mode == modbusAscii) {
        info.frameTimeout = 3;
        info.pollInterval = 2;
    }
    info.replyTimeout = info.frameTimeout;
}

}  // namespace Linkora
