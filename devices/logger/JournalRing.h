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

// Where a record lies in the ring, as the read position and rotation count to
// store so that the next read starts at that record.
struct JournalPlace {
    uint64_t position = 0;
    int rotationCount = 0;
};

// Records [start, end) of the ring. A pass that stops early leaves the read at
// the record where it stopped with `rotationCount` (one less than the device's
// for a pass over the older lap, up to the end of the ring).
struct JournalPass {
    uint64_t start = 0;
    uint64_t end = 0;
    int rotationCount = 0;
    // The older lap, from the write pointer or the stored position to the
    // ring's end: what a journal started again left in the flash, laps no
    // read saw, the rest of a lap after one wrap. An earlier read may have
    // handed such records over (a read of the whole ring, or one that
    // stopped within this pass and goes on from there), and none lie past an
    // erased slot, as a logger fills an erased ring from its start.
    bool older = false;
};

struct JournalPlan {
    std::vector<JournalPass> passes;  // one or two, oldest records first
    JournalPointers done;             // what to store once every pass completed
    // Whether an erased slot ends what an older pass holds, as it does on a
    // logger that fills an erased ring from its start: a read of a ring never
    // read then costs the frames that hold records. Otherwise the pass is read
    // to its end, past erased slots, for a clear that is to erase no slot no
    // read looked at (a restart may leave records past erased slots).
    bool erasedEndsOlder = true;
    // A frame that failed in run after run: its slots are left out, as if the
    // logger had written over them, and the read goes on past it. -1: none.
    int64_t passOver = -1;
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

// The place to store for a read that goes on at `place`. The start of a lap
// is stored as the end of the lap before it, the same place in the journal: a
// logger that shows a full ring's write pointer at the ring's start and
// raises its count only when it writes the start again shows the start of a
// lap, and that lap once written whole, with the same three values.
JournalPlace PlaceToStore(const JournalPlace& place, uint64_t ringEnd);

// How many records a logger wrote over before a read from `stored` could
// reach them, when it shows `device`: those written since, past a ring's
// worth; 0 when another session shows. A logger that shows a full ring's
// write pointer at the ring's start and raises its count only when it writes
// the start again may have written a lap more than it shows.
uint64_t RecordsLappedOver(const JournalPointers& stored, const JournalPointers& device, uint64_t ringEnd);

// How many records the logger wrote between two readings of its pointers,
// `before` and `after`: less than a lap, or -1 when the pointers cannot tell
// (another session, a lap or more, a count that moved without the pointer
// passing the ring's start). A write pointer gone back in the same lap counts
// as written on round the ring, the most it can have overwritten.
int64_t RecordsWrittenBetween(const JournalPointers& before, const JournalPointers& after, uint64_t ringEnd);

}  // namespace Linkora
