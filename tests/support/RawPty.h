#pragma once
// A pseudo-terminal pair for a peer that plays a device: the peer serves the
// master end, and a serial stream opens the far end by its path. The far end
// is raw, so that every byte value passes untouched.

#include <string>

namespace TestSupport {

struct PtyEnds {
    int master = -1;
    int slave = -1;  // the far end, open too: the line then survives a stream's close
    std::string path;
};

// Both ends open (close-on-exec); the caller closes them. Throws
// std::runtime_error when a pair cannot be had.
PtyEnds OpenRawPty();

}  // namespace TestSupport
