#pragma once
// The process-wide waits of the Modbus side (ModBusLowLevelFactory::SetWaits).

#include <chrono>

#include "devices/ModBusLowLevelFactory.h"

namespace Linkora {

// How long a master waits for the first bytes of a reply: `replyTimeout` + 1
// seconds, so that 0 still waits a whole second.
std::chrono::milliseconds ReplyWait(int replyTimeoutSeconds);
std::chrono::milliseconds AsciiPause();
std::chrono::milliseconds CommandPause();
// Tells the observer of ModBusLowLevelFactory::ObserveWaits, if any.
void NoteLineWait(ModBusLineWait wait);

}  // namespace Linkora
