#include "app/reports/ComputationStop.h"

namespace VariableLibrary {

namespace {

thread_local const std::atomic<bool>* stopFlag = nullptr;

}  // namespace

void setComputationStopFlag(const std::atomic<bool>* flag)
{
    stopFlag = flag;
}

void stopComputationIfAsked()
{
    if (stopFlag && stopFlag->load(std::memory_order_relaxed))
        throw ComputationStopped();
}

}  // namespace VariableLibrary
