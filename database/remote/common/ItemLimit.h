#pragma once
// The most items one list of a remote reply may carry, whichever way the
// service is reached: a month of one-second records of one object.

#include <cstddef>

namespace Vaultra {
namespace Remote {

constexpr std::size_t kMaxItemsPerList = 31u * 24u * 3600u;

}  // namespace Remote
}  // namespace Vaultra
