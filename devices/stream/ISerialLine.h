#pragma once
// What a protocol needs of the serial line beyond the byte stream: holding the
// line for one exchange and counting the attempts of each request for the
// link quality. Protocols reach the stream through this only.

#include <chrono>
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
    // A request went unanswered at `when`: its reply may still come, so the
    // next exchange first waits for the line to fall quiet.
    virtual void NoteUnanswered(std::chrono::steady_clock::time_point when) = 0;
    // When the last request went unanswered, if one did since the last call;
    // the note is taken.
    virtual bool TakeUnanswered(std::chrono::steady_clock::time_point& when) = 0;

protected:
    ~ISerialLine() = default;
};

}  // namespace Linkora
