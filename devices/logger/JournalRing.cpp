#include "devices/logger/JournalRing.h"

namespace Linkora {

namespace {

// Every record of the ring, oldest first.
void ReadWholeRing(JournalPlan& plan, uint64_t current, uint64_t ringEnd, int olderLap, int rotation)
{
    if (current == 0) {
        // A full ring whose write pointer is back at its start: written in
        // the older lap by a logger that raises the count as the pointer comes
        // back, in the lap shown by one that raises it when it writes the
        // start again. The read stands at the start of the lap shown: the
        // second kind of logger has its ring read once more next time, where
        // the ring's end would skip a lap of the first.
        plan.passes.push_back({0, ringEnd, olderLap, true});
    } else {
        plan.passes.push_back({current, ringEnd, olderLap, true});
        plan.passes.push_back({0, current, rotation});
    }
}

}  // namespace

JournalPlan PlanJournalRead(const JournalPointers& stored, const JournalPointers& device, uint64_t ringEnd)
{
    const uint64_t current = device.position;
    const int rotation = device.rotationCount;
    const int olderLap = int(uint32_t(rotation) - 1u);
    const bool newSession = device.sessionID != stored.sessionID;
    const bool sameRotation = rotation == stored.rotationCount;

    JournalPlan plan;
    plan.done = device;
    if (sameRotation && !newSession && current >= stored.position) {
        plan.passes.push_back({stored.position, current, rotation});
    } else if (!newSession && uint32_t(rotation) - uint32_t(stored.rotationCount) == 1u && stored.position >= current &&
               current > 0) {
        plan.passes.push_back({stored.position, ringEnd, olderLap, true});
        plan.passes.push_back({0, current, rotation});
    } else {
        // Lapped, or the journal started again at the ring's start (a clear
        // by another, a restart) erasing the old one or not: what the logger
        // still holds of the old journal may lie anywhere past the write
        // pointer.
        ReadWholeRing(plan, current, ringEnd, olderLap, rotation);
    }
    return plan;
}

uint64_t RecordsPlanned(const JournalPlan& plan)
{
    uint64_t records = 0;
    for (const JournalPass& pass : plan.passes) {
        if (pass.end > pass.start)
            records += pass.end - pass.start;
    }
    return records;
}

JournalPlace PlaceToStore(const JournalPlace& place, uint64_t ringEnd)
{
    if (place.position != 0)
        return place;
    return {ringEnd, int(uint32_t(place.rotationCount) - 1u)};
}

uint64_t RecordsLappedOver(const JournalPointers& stored, const JournalPointers& device, uint64_t ringEnd)
{
    if (device.sessionID != stored.sessionID)
        return 0;
    const int64_t laps = int64_t(device.rotationCount) - int64_t(stored.rotationCount);
    const int64_t written = laps * int64_t(ringEnd) + int64_t(device.position) - int64_t(stored.position);
    // A count set anew within the session tells nothing.
    return laps < 0 || written <= int64_t(ringEnd) ? 0 : uint64_t(written) - ringEnd;
}

int64_t RecordsWrittenBetween(const JournalPointers& before, const JournalPointers& after, uint64_t ringEnd)
{
    if (after.sessionID != before.sessionID || ringEnd == 0)
        return -1;
    // The slot each would write next.
    const uint64_t from = before.position % ringEnd;
    const uint64_t to = after.position % ringEnd;
    const uint64_t written = (to + ringEnd - from) % ringEnd;
    switch (uint32_t(after.rotationCount) - uint32_t(before.rotationCount)) {
    case 0:
        return int64_t(written);
    case 1:
        // The count moves as the ring's start is written again, or as its last
        // slot is written: one of them lies among the records written.
        if (written > 0 && (from == 0 || from + written >= ringEnd))
            return int64_t(written);
        return -1;
    default:
        return -1;
    }
}

}  // namespace Linkora
