#pragma once
// Tag numbers that more than one part of the library asks for.

#include <cstdint>

namespace Linkora {

// Every logger answers integer tag 0 with its device type; a type of 0 means
// no device.
const uint32_t kDeviceTypeTag = 0;
// Byte tag 4 takes the device's commands; 0 resets the channel the selector
// (byte tag 9) names.
const uint32_t kCommandByte = 4;
const uint32_t kChannelSelectorByte = 9;
const uint8_t kResetChannelCommand = 0;

}  // namespace Linkora
