#include "devices/logger/JournalRing.h"

namespace Linkora {

namespace {

// Every record of the ring, oldest first.
void ReadWholeRing(JournalPlan& plan, uint64_t current, uint64_t ringEnd, int olderLap, int rotation)
{
    if (current == 0) {
        // The whole ring, written in the older lap; the device writes the next
        // record at its start, in the current lap: the read stands there.
        plan.passes.push_back({0, ringEnd, olderLap});
    } else {
        plan.passes.push_back({current, ringEnd, olderLap});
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
    if (sameRotation && (newSession || current < stored.position)) {
        // A session starts at the start of the ring. Within a lap the write
        // pointer never goes back: one behind the stored position is not the
        // journal the position was stored for (a logger replaced or reset),
        // read as a new session.
        plan.passes.push_back({0, current, rotation});
    } else if (newSession) {
        // Wrapped since it started: it may have lapped the ring.
        ReadWholeRing(plan, current, ringEnd, olderLap, rotation);
    } else if (sameRotation) {
        plan.passes.push_back({stored.position, current, rotation});
    } else if (uint32_t(rotation) - uint32_t(stored.rotationCount) == 1u && stored.position >= current) {
        plan.passes.push_back({stored.position, ringEnd, olderLap});
        plan.passes.push_back({0, current, rotation});
    } else {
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

}  // namespace Linkora
