#pragma once
// One read of the journal ring, the line apart: the frames of the plan's
// passes in order, the looks at the logger's pointers that tell which slots
// it wrote meanwhile (JournalSlots), and the records handed over, parsed.

#include <cstdint>

#include "devices/logger/JournalRecord.h"
#include "devices/logger/JournalRing.h"

namespace Linkora {

// What a read asks of the logger.
class JournalSource {
public:
    // Frame `index` of the data flash into `frame`; false when it could not be
    // read or a stop was asked for.
    virtual bool ReadFrame(uint64_t index, uint8_t* frame) = 0;
    // The logger's pointers as they stood at one moment; false when they
    // could not be read or a stop was asked for.
    virtual bool ReadPointers(JournalPointers& pointers) = 0;
    // Once per frame before it is read: frame `current` of a pass's `total`
    // (0 of 0 for a pass with nothing to read).
    virtual void Progress(int current, int total) = 0;

protected:
    ~JournalSource() = default;
};

struct JournalReadResult {
    // Every slot the plan covers was read and handed over, but those the
    // logger wrote over meanwhile.
    bool completed = false;
    // Where the next read goes on, as stored with the plan's session.
    JournalPlace next;
    // How many of the records of each kind, the first ones, come from older
    // passes (JournalPass::older).
    JournalCounts older;
    // The frame whose read failed while the logger still answered for its
    // pointers afterwards; -1 when none did.
    int64_t failedFrame = -1;
    // The plan's frame to pass over was passed over: what it held is not
    // handed over.
    bool passedOver = false;
    // Slots the logger wrote over while the read went on, before it reached
    // them.
    uint64_t writtenOver = 0;
};

// Reads what `plan`, made from the logger's pointers `start`, covers of a ring
// of `ringEnd` records in frames of `frameSize` bytes, and parses what it hands
// over into `records`.
JournalReadResult ReadJournal(const JournalPlan& plan, const JournalPointers& start, uint64_t ringEnd,
                              unsigned frameSize, JournalSource& source, JournalRecords& records);

}  // namespace Linkora
