#pragma once

namespace ArchiverService {

// A device's read position: what the database keeps between reads.
struct ReadPosition {
    int framePtr = 0;
    int rotationCount = 0;
    int sessionID = 0;
};

inline bool SamePosition(const ReadPosition& a, const ReadPosition& b)
{
    return a.framePtr == b.framePtr && a.rotationCount == b.rotationCount && a.sessionID == b.sessionID;
}

}  // namespace ArchiverService
