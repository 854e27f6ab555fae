#pragma once
// What one read of the journal ring got, slot by slot, and which of it the
// logger may have written over while the read went on.
//
// The logger writes on during a read, from its write pointer round the ring.
// The slots a read covers follow one another round the ring from the plan's
// first, and the logger reaches them in the same order, once it has written
// the slots between its write pointer and that first one (none when the read
// starts at the write pointer, as a read of the whole ring does). A slot read
// before the logger wrote it holds what the logger held when the read began.
// One the logger wrote first holds a newer record, which belongs to the next
// read: it goes on from the position this one stores and reads the slot again.
// Looks at the logger's pointers tell the two apart: a slot the logger had
// written by the look before its read holds a newer record. One it reached
// between that look and the next was read before or after it was written:
// read again, a slot that changed held the older record, intact, and is
// handed over; one that did not may hold the newer one, and is not.
//
// Slots are counted by their offset: how far round the ring from the plan's
// first slot they lie.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "devices/logger/JournalRing.h"

namespace Linkora {

class JournalSlots {
public:
    // `start`: the device's pointers the plan was made from. `perFrame`: the
    // records a frame holds.
    JournalSlots(const JournalPlan& plan, const JournalPointers& start, uint64_t ringEnd, uint64_t perFrame);

    // The records of slots [from, to) of the plan's pass `pass`, read in one
    // go. Returns how many of them the read keeps: fewer when an erased slot
    // ends what an older pass holds (JournalPlan::erasedEndsOlder), and the
    // pass ends there.
    uint64_t Keep(size_t pass, uint64_t from, uint64_t to, const uint8_t* records);
    // The read stopped at slot `slot` of pass `pass`: nothing from there on
    // was read.
    void Stop(size_t pass, uint64_t slot);
    // Slots [from, to) of pass `pass` are passed over unread: left out.
    void PassOver(size_t pass, uint64_t from, uint64_t to);

    // Whether the logger's pointers are to be looked at now: it was near the
    // slots read since at the last look (or at the start), or many frames
    // were read since.
    bool WantsLook() const;
    // Whether slots were read since the last look: the read ends with one more.
    bool Unjudged() const { return readEnd_ > judged_; }
    // The device's pointers, read after the slots kept so far.
    void Look(const JournalPointers& now);
    // The last look could not be had: the slots read since the look before are
    // not handed over, and the read stops before them.
    void LastLookFailed();
    // The frames to read again after a look, in the order read: those holding
    // slots the logger reached since the look before.
    std::vector<uint64_t> FramesToReadAgain() const;
    // Frame `index` as read again.
    void ReadAgain(uint64_t index, const uint8_t* frame);
    // Frame `index` could not be read again: the read stops at its first slot
    // to tell.
    void ReadAgainFailed(uint64_t index);

    // How many slots the logger wrote before the read reached them: what they
    // held is lost to every read.
    uint64_t WrittenBeforeRead() const { return writtenBeforeRead_; }

    // Whether every slot the plan holds records in was read, and none is
    // given up for want of a look.
    bool Complete() const { return !stopped_; }
    // Where the next read goes on when the read is not complete: the first
    // slot not handed over but for those the logger wrote over.
    JournalPlace StopPlace() const { return Place(stopOffset_); }

    // Calls `visit(record, place, older)` for every slot to hand over, in the
    // order read; `older` tells a slot of an older pass (JournalPass::older).
    // `leftOut()` comes where slots not handed over lie between two: written
    // over by the logger, passed over, or past an erased slot.
    template <class Visit, class LeftOut>
    void ForEachKept(Visit&& visit, LeftOut&& leftOut) const
    {
        bool gap = false;
        uint64_t next = 0;
        for (const Run& run : runs_) {
            const Span& span = spans_[run.pass];
            gap = gap || (next != 0 && run.offset != next);
            next = run.offset + run.count;
            for (uint64_t i = 0; i < run.count; ++i) {
                const uint64_t offset = run.offset + i;
                if (stopped_ && offset >= stopOffset_)
                    return;
                if (WrittenOver(offset)) {
                    gap = true;
                    continue;
                }
                if (gap)
                    leftOut();
                gap = false;
                visit(&records_[run.index + i * kRecordBytes], JournalPlace{run.from + i, span.pass.rotationCount},
                      span.pass.older);
            }
        }
    }

private:
    static const size_t kRecordBytes = 16;

    // A pass and the ring offset of its first slot; `end` is where its records
    // end, before the pass's end when an erased slot came first.
    struct Span {
        JournalPass pass;
        uint64_t offset;
        uint64_t end;
    };
    // Slots [from, from + count) of a pass, kept at `index` of records_;
    // `offset` is the first one's.
    struct Run {
        size_t pass;
        uint64_t from;
        uint64_t count;
        size_t index;
        uint64_t offset;
    };

    static bool Erased(const uint8_t* record);
    bool WrittenOver(uint64_t offset) const;
    void LeaveOut(uint64_t from, uint64_t to);
    // Calls `visit(run, i)` for every slot of a run that is still to be told
    // apart by reading it again.
    template <class Visit>
    void ForEachToTell(Visit&& visit) const
    {
        for (const Run& run : runs_) {
            const uint64_t first = std::max(run.offset, tellFrom_);
            const uint64_t last = std::min(run.offset + run.count, tellTo_);
            for (uint64_t offset = first; offset < last; ++offset)
                visit(run, offset - run.offset);
        }
    }
    JournalPlace Place(uint64_t offset) const;

    std::vector<Span> spans_;
    JournalPointers start_;
    uint64_t ringEnd_;
    uint64_t perFrame_;
    bool erasedEndsOlder_;
    // The slots the logger had to write before it reached the plan's first.
    uint64_t ahead_ = 0;
    std::vector<Run> runs_;
    std::vector<uint8_t> records_;
    uint64_t readEnd_ = 0;  // offsets below were read, or hold nothing
    uint64_t judged_ = 0;   // offsets below were looked at after they were read
    // Where the logger stood at the last look, as an offset (negative while it
    // had not reached the first slot; INT64_MAX when the pointers could not
    // tell), and the slots read by then.
    int64_t logger_;
    uint64_t lookedAt_ = 0;
    std::vector<std::pair<uint64_t, uint64_t>> writtenOver_;  // offsets [first, second)
    uint64_t writtenBeforeRead_ = 0;
    // The slots the last look asks to read again, as offsets.
    uint64_t tellFrom_ = 0;
    uint64_t tellTo_ = 0;
    bool stopped_ = false;
    uint64_t stopOffset_ = 0;
};

}  // namespace Linkora
