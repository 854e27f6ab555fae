#pragma once
// Whether a device number belongs to a terminal driver.

#include <sys/types.h>

namespace Linkora {

// As the kernel lists its terminal drivers (/proc/tty/drivers).
bool IsTerminalDevice(dev_t device);

}  // namespace Linkora
