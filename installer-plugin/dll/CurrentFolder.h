#pragma once

#include <optional>
#include <string>

namespace Plinsto {

// The process's current folder; none when it cannot be read or does not fit
// the 260 characters of a classic Windows path.
std::optional<std::string> CurrentFolder();

}  // namespace Plinsto
