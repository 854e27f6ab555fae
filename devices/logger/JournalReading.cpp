#include "devices/logger/JournalReading.h"

#include <algorithm>
#include <vector>

#include "devices/logger/JournalSlots.h"

namespace Linkora {

namespace {

enum class Looked { done, noPointers, frameFailed };

// Looks at the logger's pointers and reads again what the look asks for; a
// frame to read again that cannot be read stops the read there. `required`: a
// look that fails ends the read before the slots it was to tell.
Looked Look(JournalSource& source, JournalSlots& slots, std::vector<uint8_t>& frame, bool required)
{
    JournalPointers now;
    if (!source.ReadPointers(now)) {
        if (required)
            slots.LastLookFailed();
        return Looked::noPointers;
    }
    slots.Look(now);
    for (uint64_t index : slots.FramesToReadAgain()) {
        if (!source.ReadFrame(index, frame.data())) {
            slots.ReadAgainFailed(index);
            return Looked::frameFailed;
        }
        slots.ReadAgain(index, frame.data());
    }
    return Looked::done;
}

// Reads the frames of pass `index` of the plan into `slots`, looking at the
// pointers whenever the slots ask for it; false, with the read stopped in
// `slots`, when a frame cannot be read.
bool RunPass(const JournalPlan& plan, size_t index, std::vector<uint8_t>& frame, JournalSource& source,
             JournalSlots& slots, JournalReadResult& result)
{
    const JournalPass& pass = plan.passes[index];
    if (pass.start >= pass.end) {
        // Nothing new is all read: a receiver waiting for the end of the
        // frames hears it.
        source.Progress(0, 0);
        return true;
    }
    const uint64_t perFrame = frame.size() / kJournalRecordSize;
    const uint64_t first = pass.start / perFrame;
    const uint64_t last = (pass.end - 1) / perFrame;
    for (uint64_t frameIndex = first; frameIndex <= last; ++frameIndex) {
        source.Progress(int(frameIndex - first), int(last - first));
        const uint64_t frameStart = frameIndex * perFrame;
        const uint64_t from = std::max(pass.start, frameStart);
        const uint64_t to = std::min(pass.end, frameStart + perFrame);
        if (int64_t(frameIndex) == plan.passOver) {
            slots.PassOver(index, from, to);
            result.passedOver = true;
            continue;
        }
        if (!source.ReadFrame(frameIndex, frame.data())) {
            slots.Stop(index, from);
            result.failedFrame = int64_t(frameIndex);
            return false;
        }
        const uint64_t kept = slots.Keep(index, from, to, frame.data() + (from - frameStart) * kJournalRecordSize);
        if (slots.WantsLook() && Look(source, slots, frame, false) == Looked::frameFailed)
            return false;
        // An erased slot: nothing older lies further on.
        if (from + kept < to)
            return true;
    }
    return true;
}

JournalRecords::Counts Smaller(const JournalRecords::Counts& a, const JournalRecords::Counts& b)
{
    return {std::min(a.gps, b.gps),
            std::min(a.sys, b.sys),
            std::min(a.diesel, b.diesel),
            std::min(a.bitTags, b.bitTags),
            std::min(a.byteTags, b.byteTags),
            std::min(a.intTags, b.intTags),
            std::min(a.floatTags, b.floatTags)};
}

}  // namespace

JournalReadResult ReadJournal(const JournalPlan& plan, const JournalPointers& start, uint64_t ringEnd,
                              unsigned frameSize, JournalSource& source, JournalRecords& records)
{
    JournalReadResult result;
    JournalSlots slots(plan, start, ringEnd, frameSize / kJournalRecordSize);
    std::vector<uint8_t> frame(frameSize);
    for (size_t index = 0; index < plan.passes.size(); ++index) {
        if (!RunPass(plan, index, frame, source, slots, result))
            break;
    }
    // What the logger wrote while the last frames were read; after a failed
    // frame, also whether the logger still answers: a frame that fails on a
    // line that does not is no fault of the frame's.
    if ((slots.Unjudged() || result.failedFrame >= 0) && Look(source, slots, frame, true) == Looked::noPointers)
        result.failedFrame = -1;

    JournalParser parser(records);
    slots.ForEachKept(
        [&](const uint8_t* record, const JournalPlace& place, bool older) {
            parser.Parse(record, place);
            if (older)
                result.older = records.Count();
        },
        [&] { parser.SlotsLeftOut(); });
    result.completed = slots.Complete();
    result.writtenOver = slots.WrittenBeforeRead();
    result.next = result.completed ? JournalPlace{plan.done.position, plan.done.rotationCount}
                                   : PlaceToStore(slots.StopPlace(), ringEnd);
    // A diesel group cut off by the end of what was read is read again whole
    // next time.
    if (parser.Finish(result.completed))
        result.next = PlaceToStore(parser.PendingPlace(), ringEnd);
    // The group withdrawn may have taken records of older passes with it.
    result.older = Smaller(result.older, records.Count());
    return result;
}

}  // namespace Linkora
