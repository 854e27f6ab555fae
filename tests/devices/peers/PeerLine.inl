// Template part of PeerLine.h.
#include <unistd.h>

namespace Peers {

template <class Complete>
bool ReadMessage(int fd, int wake, Bytes& message, Complete complete, int timeoutMs)
{
    while (!complete(message)) {
        if (!WaitReadable(fd, wake, message.empty() ? -1 : timeoutMs))
            return false;
        uint8_t chunk[512];
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0)
            return false;
        message.insert(message.end(), chunk, chunk + got);
    }
    return true;
}

}  // namespace Peers
