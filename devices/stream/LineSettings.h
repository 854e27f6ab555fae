#pragma once
// The line set-up and time-outs shared by every stream.

#include <chrono>

namespace Linkora {

// termios speed for a baud rate; false for a rate the driver has no speed for.
bool BaudRateSpeed(int baudRate, unsigned& speed);

// The time a transfer of `count` bytes may take (the process-wide time-outs).
std::chrono::milliseconds TransferTimeout(unsigned count);

}  // namespace Linkora
