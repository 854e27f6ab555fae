#pragma once
// Stopping a long computation from outside: the thread that runs it is given
// a flag, and the computation asks at coarse steps (between variables, every
// few thousand readings) whether to stop, leaving by an exception.

#include <atomic>

namespace VariableLibrary {

// Thrown out of a computation whose thread was asked to stop.
struct ComputationStopped {};

// The flag that stops computations on the calling thread; null: none does.
void setComputationStopFlag(const std::atomic<bool>* flag);

// Throws ComputationStopped when the calling thread's flag holds true.
void stopComputationIfAsked();

}  // namespace VariableLibrary
