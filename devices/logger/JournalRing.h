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

inline bool operator==(const JournalPointers& a, const JournalPointers& b)
{
    return a.position == b.position && a.rotationCount == b.rotationCount && a.sessionID == b.sessionID;
}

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
//  - same session and rotation count: from the stored position on; a write
//    pointer behind it means another journal than the one read before: read
//    as a new session;
//  - one wrap (rotation count one higher, stored position at or beyond the
//    current one): the rest of the older lap, then the start of the ring;
//  - any other change of the rotation count: the whole ring, oldest first.
//  - another session: the stored position belongs to the old one and tells
//    nothing of where the new one wrote. A session starts at the start of the
//    ring: with the rotation count unchanged it has not wrapped, so it is read
//    up to the current position; otherwise the whole ring, oldest first, as
//    the new session may have lapped it.
// A current position of 0 after a change of the rotation count means the ring
// is full and the device writes its next record at the start: the whole ring
// is read and the read stands at the start of the ring.
JournalPlan PlanJournalRead(const JournalPointers& stored, const JournalPointers& device, uint64_t ringEnd);

// How many records the plan reads.
uint64_t RecordsPlanned(const JournalPlan& plan);

}  // namespace Linkora
