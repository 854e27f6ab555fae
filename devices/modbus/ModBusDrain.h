#pragma once
// Clearing the line after an exchange that got no reply, so that a reply
// still on its way never answers the next request.

#include <chrono>

#include "devices/IDataStream.h"

namespace Linkora {

// Takes in and drops what arrives until the line has been quiet for `quiet`;
// a line that goes on talking is left after three times `quiet` in all.
void DrainLine(IDataStream* stream, std::chrono::milliseconds quiet);

}  // namespace Linkora
