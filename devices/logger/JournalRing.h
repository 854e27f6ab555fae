#pragma once
// Which stretches of the journal ring a read covers, from the values stored
// after the previous read and the device's current pointers.

#include <cstdint>
#include <vector>

namespace Linkora {

// Where a read stands: the position after the last record (counted from the
// start of the data flash), how often the ring wrapped, the session number.
struct JournalPointers {
    uint32_t position = 0;
    int rotationCount = 0;
    int sessionID = 0;
};

// Records [start, end) of the ring. A pass that stops early leaves the read at
// the record where it stopped with `rotationCount` (one less than the device's
// for a pass over the older lap, up to the end of the ring).
struct JournalPass {
    uint64_t start = 0;
    uint64_t end = 0;
    int rotationCount = 0;
};

struct JournalPlan {
    std::vector<JournalPass> passes;  // one or two, oldest records first
    JournalPointers done;             // what to store once every pass completed
};

// `ringEnd` is the number of records the data flash holds.
//  - another session and rotation count, the stored position beyond the
//    current one, which is not 0: the whole ring, oldest first;
//  - another session otherwise: up to the current position, from the start of
//    the flash when the rotation count is unchanged, else from the stored
//    position;
//  - same session and rotation count: from the stored position on;
//  - one wrap (rotation count one higher, stored position at or beyond the
//    current one): the rest of the older lap, then the start of the ring;
//  - any other change of the rotation count: the whole ring, oldest first.
JournalPlan PlanJournalRead(const JournalPointers& stored, const JournalPointers& device, uint64_t ringEnd);

}  // namespace Linkora
