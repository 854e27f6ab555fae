/*
 * Drops the bytes still coming in after an unanswered request. Queued bytes are read and
 * discarded, and each read that takes bytes moves the quiet deadline forward. In between, the
 * thread sleeps in poll on the stream's handle until the nearer of the quiet deadline and the
 * fixed give-up time.
 */
#include "devices/modbus/ModBusDrain.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "devices/modbus/ModBusWaits.h"

namespace Linkora {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

void DrainLine(IDataStream* stream, std::chrono::milliseconds quiet, Clock::time_point unanswered)
{
    const int fd = stream->GetHandle();
    if (fd < 0)
        return;
    // Example: with a quiet time of 2000 ms, the drain gives up 4000 ms after `unanswered`,
    // however busy the line stays.
    const Clock::time_point giveUp = unanswered + 2 * quiet;
    Clock::time_point quietUntil = unanswered + quiet;
    bool waited = false;
    for (;;) {
        const int queued = stream->BytesInQueue();
        if (queued > 0) {
            uint8_t dropped[256];
            unsigned got = 0;
            stream->Read(dropped, unsigned(std::min<int>(queued, sizeof dropped)), &got);
            if (got > 0)
                quietUntil = std::max(quietUntil, Clock::now() + quiet);
        }
        const Clock::time_point now = Clock::now();
        const Clock::time_point end = std::min(quietUntil, giveUp);
        if (now >= end)
            return;
        // The observer hears of the quiet wait once per call, and only if a wait actually happens.
        if (!waited) {
            NoteLineWait(ModBusLineWait::Quiet);
            waited = true;
        }
        // duration_cast rounds down, so the extra millisecond keeps poll from waking just short of
        // `end`. Each poll lasts at most one second per round.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count() + 1;
        pollfd line{fd, POLLIN, 0};
        const int ready = poll(&line, 1, int(std::min<long long>(left, 1000)));
        const bool failed = ready > 0 && (line.revents & (POLLHUP | POLLERR | POLLNVAL));
        // Hung up or failed with nothing left to read: nothing more will come.
        if ((ready < 0 && errno != EINTR) || (failed && stream->BytesInQueue() <= 0))
            return;
    }
}

}  // namespace Linkora
