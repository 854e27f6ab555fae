#pragma once
// Tag numbers that more than one part of the library asks for.

#include <cstdint>

namespace Linkora {

// Every logger answers integer tag 0 with its device type; a type of 0 means
// no device.
const uint32_t kDeviceTypeTag = 0;

}  // namespace Linkora
