#include "devices/modbus/ModBusReceivers.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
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

// A reply has begun once more than this many bytes arrived.
const int kReplyStarted = 2;

// Takes the first bytes of a reply into `frame` as they arrive, at most
// `limit`, and waits on the port's handle for the next one in between: a poll
// sleeps until a byte comes, where a peek at the queue would report the same
// byte or two again and again. True once more than two bytes (or `limit`)
// are in; false when the reply wait is over first (on a monotonic clock: a
// tick of the time of day must not cut a live reply short) or the line hung
// up. `got` holds what was taken in either case.
bool ReceiveReplyStart(IDataStream* stream, int replyTimeoutSeconds, uint8_t* frame, int limit, int& got)
{
    NoteLineWait(ModBusLineWait::Reply);
    const Clock::time_point deadline = Clock::now() + ReplyWait(replyTimeoutSeconds);
    got = 0;
    for (;;) {
        const int queued = stream->BytesInQueue();
        if (queued > 0) {
            // What is queued is read at once, without waiting.
            unsigned more = 0;
            stream->Read(frame + got, unsigned(std::min(queued, limit - got)), &more);
            got += int(more);
        }
        if (got > kReplyStarted || got >= limit)
            return true;
        const Clock::time_point now = Clock::now();
        const int fd = stream->GetHandle();
        if (now >= deadline || fd < 0)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
        pollfd line{fd, POLLIN, 0};
        const int ready = poll(&line, 1, int(std::min<long long>(left, 1000)));
        const bool failed = ready > 0 && (line.revents & (POLLHUP | POLLERR | POLLNVAL));
        // Hung up or failed with nothing left to read: nothing more will come.
        if ((ready < 0 && errno != EINTR) || (failed && stream->BytesInQueue() <= 0))
            return false;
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
    const int wanted = std::clamp(expected, 0, kRtuBuffer);
    int started = 0;
    if (!ReceiveReplyStart(stream, info.replyTimeout, frame, wanted, started))
        return modbusNoReply;
    unsigned received = unsigned(started);
    if (received < unsigned(wanted)) {
        unsigned more = 0;
        stream->Read(frame + received, unsigned(wanted) - received, &more);
        received += more;
    }
    const Clock::time_point firstRead = Clock::now();
    while (received < unsigned(wanted)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(info.pollInterval, 0)));
        if (stream->BytesInQueue() <= 0)
            break;
        unsigned more = 0;
        stream->Read(frame + received, unsigned(wanted) - received, &more);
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
    // The characters the reply wait took in come first, then the stream's.
    uint8_t start[kReplyStarted + 1];
    int started = 0;
    if (!ReceiveReplyStart(stream, info.replyTimeout, start, int(sizeof start), started))
        return modbusNoReply;
    int taken = 0;
    char c = 0;
    do {
        if (taken < started)
            c = char(start[taken++]);
        else if (!ReadByte(stream, c))
            return modbusBadFrame;  // the stream has nothing more: no frame began
    } while (c != ':');

    char text[kMaxHexText];
    int length = 0;
    bool carriageReturn = false;
    for (;;) {
        if (taken < started) {
            c = char(start[taken++]);
        } else {
            std::this_thread::sleep_for(AsciiPause());
            if (stream->BytesInQueue() <= 0)
                break;  // the frame is over
            if (!ReadByte(stream, c))
                continue;
        }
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
