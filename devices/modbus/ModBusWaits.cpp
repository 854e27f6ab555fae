/*
 * Holds the process-wide Modbus wait lengths and the line-wait observer in atomics, so that
 * SetWaits and ObserveWaits can change them while masters read them on each wait. The defaults are
 * 1000 ms per reply second, a 1000 ms ASCII pause and a 500 ms command pause.
 */
#include "devices/modbus/ModBusWaits.h"

#include <atomic>
#include <cstdint>

#include "devices/ModBusLowLevelFactory.h"

namespace Linkora {

namespace {

std::atomic<unsigned> replySecondMs{1000};
std::atomic<unsigned> asciiPauseMs{1000};
std::atomic<unsigned> commandPauseMs{500};
std::atomic<void (*)(ModBusLineWait)> lineWaitObserver{nullptr};

}  // namespace

std::chrono::milliseconds ReplyWait(int replyTimeoutSeconds)
{
    int64_t seconds = replyTimeoutSeconds < 0 ? 0 : replyTimeoutSeconds;
    // Example: replyTimeout 2 at 1000 ms per reply second gives 3000 ms. A negative timeout counts
    // as 0, which gives 1000 ms.
    return std::chrono::milliseconds((seconds + 1) * int64_t(replySecondMs.load()));
}

std::chrono::milliseconds AsciiPause()
{
    return std::chrono::milliseconds(asciiPauseMs.load());
}

std::chrono::milliseconds CommandPause()
{
    return std::chrono::milliseconds(commandPauseMs.load());
}

void ModBusLowLevelFactory::SetWaits(unsigned replySecond, unsigned asciiPause, unsigned commandPause)
{
    // The three values are stored separately, so a concurrent reader may see some old values and
    // some new ones.
    replySecondMs.store(replySecond);
    asciiPauseMs.store(asciiPause);
    commandPauseMs.store(commandPause);
}

void ModBusLowLevelFactory::ObserveWaits(void (*observer)(ModBusLineWait))
{
    lineWaitObserver.store(observer);
}

void NoteLineWait(ModBusLineWait wait)
{
    if (auto* observer = lineWaitObserver.load())
        observer(wait);
}

}  // namespace Linkora
