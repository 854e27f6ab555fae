/*
 * Maps baud rates to termios speed constants by table lookup, and holds the process-wide transfer
 * time-outs. StreamFactory sets these and TransferTimeout reads them, both through atomics.
 */
#include "devices/stream/LineSettings.h"

#include <termios.h>

#include <atomic>

#include "devices/StreamFactory.h"

namespace Linkora {

namespace {

// By default 3000 ms plus 2 ms per byte.
std::atomic<unsigned> timeoutConstantMs{3000};
std::atomic<unsigned> timeoutPerByteMs{2};

struct SpeedEntry {
    int baudRate;
    speed_t speed;
};

const SpeedEntry kSpeeds[] = {
    {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200},
    {300, B300}, {600, B600}, {1200, B1200}, {1800, B1800}, {2400, B2400},
    {4800, B4800}, {9600, B9600}, {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800},
    {500000, B500000}, {576000, B576000}, {921600, B921600}, {1000000, B1000000},
    {1152000, B1152000}, {1500000, B1500000}, {2000000, B2000000},
};

}  // namespace

bool BaudRateSpeed(int baudRate, unsigned& speed)
{
    // A linear search; a rate not in the table returns false and leaves `speed` untouched.
    for (const SpeedEntry& entry : kSpeeds) {
        if (entry.baudRate == baudRate) {
            speed = entry.speed;
            return true;
        }
    }
    return false;
}

std::chrono::milliseconds TransferTimeout(unsigned count)
{
    // Widened to 64 bits so that a large count cannot overflow. With the defaults, 100 bytes give
    // 3000 + 200 = 3200 ms.
    return std::chrono::milliseconds(uint64_t(timeoutConstantMs.load()) +
                                     uint64_t(timeoutPerByteMs.load()) * count);
}

void StreamFactory::SetTimeouts(unsigned constantMs, unsigned perByteMs)
{
    // The two values are stored separately, so a concurrent TransferTimeout may pair an old value
    // with a new one.
    timeoutConstantMs.store(constantMs);
    timeoutPerByteMs.store(perByteMs);
}

void StreamFactory::GetTimeouts(unsigned& constantMs, unsigned& perByteMs)
{
    constantMs = timeoutConstantMs.load();
    perByteMs = timeoutPerByteMs.load();
}

}  // namespace Linkora
