#include "devices/modbus/ModBusReceivers.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "devices/modbus/ModBusWaits.h"
#include "devices/modbus/ModbusChecks.h"
#include "devices/modbus/ModbusFrames.h"
#include "devices/modbus/ModbusHex.h"
#include "devices/ModbusStatus.h"

namespace Linkora {

namespace {

using Clock = std::chrono::steady_clock;

// A reply has begun once more than this many bytes wait.
const int kReplyStarted = 2;

// Waits on the port's handle until more than two bytes are queued, or until
// the reply wait is over (on a monotonic clock: a tick of the time of day
// must not cut a live reply short).
bool WaitForReply(IDataStream* stream, int replyTimeoutSeconds)
{
    const Clock::time_point deadline = Clock::now() + ReplyWait(replyTimeoutSeconds);
    for (;;) {
        if (stream->BytesInQueue() > kReplyStarted)
            return true;
        Clock::time_point now = Clock::now();
        int fd = stream->GetHandle();
        if (now >= deadline || fd < 0)
            return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
        pollfd line{fd, POLLIN, 0};
        // Once a byte or two are in, poll reports them at once: pause briefly
        // instead of spinning until the rest arrives.
        if (stream->BytesInQueue() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        else if (poll(&line, 1, int(std::min<long long>(left, 1000))) < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool ReadByte(IDataStream* stream, char& c)
{
    unsigned got = 0;
    return stream->Read(&c, 1, &got) && got == 1;
}

}  // namespace

int ReceiveRtu(IDataStream* stream, const CommonData::MB_SERIAL_INFO& info, int expected, uint8_t* frame)
{
    if (!WaitForReply(stream, info.replyTimeout))
        return modbusNoReply;
    const unsigned wanted = unsigned(std::clamp(expected, 0, kRtuBuffer));
    unsigned received = 0;
    stream->Read(frame, wanted, &received);
    const Clock::time_point firstRead = Clock::now();
    while (received < wanted) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(info.pollInterval, 0)));
        if (stream->BytesInQueue() <= 0)
            break;
        unsigned more = 0;
        stream->Read(frame + received, wanted - received, &more);
        received += more;
        if (Clock::now() - firstRead > std::chrono::milliseconds(info.frameTimeout))
            break;
    }
    // Unit, function code and two check bytes at the least.
    if (received < 4)
        return modbusBadFrame;
    uint16_t crc = ModbusCrc16(int(received - 2), frame);
    if (frame[received - 2] != uint8_t(crc >> 8) || frame[received - 1] != uint8_t(crc & 0xFF))
        return modbusBadFrame;
    return int(received);
}

int ReceiveAscii(IDataStream* stream, const CommonData::MB_SERIAL_INFO& info, uint8_t* frame)
{
    if (!WaitForReply(stream, info.replyTimeout))
        return modbusNoReply;
    char c = 0;
    do {
        if (!ReadByte(stream, c))
            return modbusBadFrame;  // the stream has nothing more: no frame began
    } while (c != ':');

    char text[kMaxHexText];
    int length = 0;
    bool carriageReturn = false;
    for (;;) {
        std::this_thread::sleep_for(AsciiPause());
        if (stream->BytesInQueue() <= 0)
            break;  // the frame is over
        if (!ReadByte(stream, c))
            continue;
        if (c == ':') {
            length = 0;
            carriageReturn = false;
        } else if (c == '\r') {
            if (carriageReturn)
                return modbusBadFrame;
            carriageReturn = true;
        } else if (c == '\n') {
            if (!carriageReturn)
                return modbusBadFrame;
            break;
        } else if (carriageReturn || length == kMaxHexText) {
            return modbusBadFrame;  // text after CR, or beyond the longest frame
        } else {
            text[length++] = c;
        }
    }
    int decoded = HexDecode(length, text, frame);
    if (decoded < 2)
        return modbusBadFrame;
    if (ModbusLrc(decoded - 1, frame) != frame[decoded - 1])
        return modbusBadFrame;
    return decoded;
}

}  // namespace Linkora
