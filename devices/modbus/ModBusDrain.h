#pragma once
// Clearing the line before a request that follows a missing reply, so that a
// reply still on its way never answers that request.

#include <chrono>

#include "devices/IDataStream.h"

namespace Linkora {

// Takes in and drops what arrives until the line has been quiet for `quiet`,
// counted from `unanswered` (when the reply wait ran out) or from the last
// byte taken in since; a line that goes on talking is left two times `quiet`
// after `unanswered`. Returns at once when that time is past.
void DrainLine(IDataStream* stream, std::chrono::milliseconds quiet, std::chrono::steady_clock::time_point unanswered);

}  // namespace Linkora
