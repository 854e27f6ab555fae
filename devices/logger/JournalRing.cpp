#include "devices/logger/JournalRing.h"

namespace Linkora {

JournalPlan PlanJournalRead(const JournalPointers& stored, const JournalPointers& device, uint64_t ringEnd)
{
    const uint64_t current = device.position;
    const int rotation = device.rotationCount;
    const int olderLap = int(uint32_t(rotation) - 1u);

    JournalPlan plan;
    plan.done = device;
    if (device.sessionID != stored.sessionID) {
        uint64_t start = rotation == stored.rotationCount ? 0 : stored.position;
        plan.passes.push_back({start, current, rotation});
    } else if (rotation == stored.rotationCount) {
        plan.passes.push_back({stored.position, current, rotation});
    } else if (uint32_t(rotation) - uint32_t(stored.rotationCount) == 1u && stored.position >= current) {
        plan.passes.push_back({stored.position, ringEnd, olderLap});
        plan.passes.push_back({0, current, rotation});
    } else if (current == 0) {
        // The whole ring, written in the older lap; the device writes the next
        // record at its start.
        plan.passes.push_back({0, ringEnd, olderLap});
        plan.done.position = uint32_t(ringEnd);
    } else {
        plan.passes.push_back({current, ringEnd, olderLap});
        plan.passes.push_back({0, current, rotation});
    }
    return plan;
}

}  // namespace Linkora
