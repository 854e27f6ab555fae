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
//  - same session and rotation count, the write pointer not behind the stored
//    position: from the stored position on;
//  - same session, one wrap (rotation count one higher, stored position at or
//    beyond a current one past the start): the rest of the older lap, then the
//    start of the ring;
//  - anything else: the whole ring, oldest first. The ring was lapped, or the
//    journal started again at the ring's start without the reader (another
//    session, a write pointer behind the stored one within a lap, a rotation
//    count set anew), erasing the old one or not: what the logger still holds
//    of it may lie anywhere past the write pointer, before the stored position
//    too when a count set anew met the stored one. A current position of 0
//    then is a full ring whose next record goes to its start (or an empty
//    one): the whole ring, and the read stands at the start of the ring in
//    the lap shown.
// Nothing the logger still holds is skipped; a read stores again at most a
// ring's worth of records read before.
JournalPlan PlanJournalRead(const JournalPointers& stored, const JournalPointers& device, uint64_t ringEnd);

// How many records the plan reads.
uint64_t RecordsPlanned(const JournalPlan& plan);

}  // namespace Linkora
