#pragma once
// What a protocol needs of the serial line beyond the byte stream: holding the
// line for one exchange and counting the attempts of each request for the
// link quality. Protocols reach the stream through this only.

#include <mutex>

namespace Linkora {

class ISerialLine {
public:
    // Holds the line for one whole exchange (purge, request, reply), so that
    // devices sharing the line never interleave their frames. Recursive: the
    // transfers take the same lock again.
    virtual std::unique_lock<std::recursive_mutex> HoldLine() = 0;
    // The attempts one request needed.
    virtual void CountAttempts(int attempts) = 0;

protected:
    ~ISerialLine() = default;
};

}  // namespace Linkora
