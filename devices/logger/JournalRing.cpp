#include "devices/logger/JournalRing.h"

namespace Linkora {

namespace {

// Every record of the ring, oldest first.
void ReadWholeRing(JournalPlan& plan, uint64_t current, uint64_t ringEnd, int olderLap, int rotation)
{
    if (current == 0) {
        // The whole ring, written in the older lap; the device writes the next
        // record at its start.
        plan.passes.push_back({0, ringEnd, olderLap});
        plan.done.position = uint32_t(ringEnd);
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
    if (newSession && !sameRotation && stored.position > current && current > 0) {
        // The new session lapped the ring before this read (a clear, then more
        // records than the ring holds): the ring holds its records only.
        ReadWholeRing(plan, current, ringEnd, olderLap, rotation);
    } else if (newSession) {
        uint64_t start = sameRotation ? 0 : stored.position;
        plan.passes.push_back({start, current, rotation});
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

}  // namespace Linkora
