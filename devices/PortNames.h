#pragma once
// Which device a port name stands for, in both directions. Port names come
// from the object records, which may arrive from a remote or replicated
// database, so only these names lead anywhere:
//   a name with an entry in the ports folder (<user data>/Norvath/ports/<name>),
//   which wins; COMn -> /dev/ttyS(n-1), USBn -> /dev/ttyUSBn, ACMn -> /dev/ttyACMn
//   (n of 1 to 3 digits).

#include <string>

#include "devices/LinkoraApi.h"

namespace Linkora {

// Letters, digits, '-' and '_' only, at most 32 characters: a name is never a
// path of its own.
LINKORA_API bool IsPlainPortName(const std::string& name);

// The path to open for `name`, or empty when the name is refused. The caller
// still checks that what it opens is a terminal.
LINKORA_API std::string ResolvePortName(const std::string& name);

// Whether `path` (a link is followed) is a terminal device, as the serial
// stream checks before it opens one; nothing is opened.
LINKORA_API bool IsTerminalPath(const std::string& path);

// The standard port a device file of /dev stands for.
struct StandardPort {
    std::string name;    // "COM1" for "ttyS0"
    std::string device;  // "ttyS0"
    int family = 0;      // COM, USB, ACM: the order in which a port list offers them
    int number = 0;      // the device file's number
    bool uart = false;   // a standard COM port, there only when a UART is behind it
};

// False when `deviceFile` ("ttyS0", "ttyUSB2") is no standard port, or one
// whose name ResolvePortName would not lead back to it.
LINKORA_API bool StandardPortOfDevice(const std::string& deviceFile, StandardPort& port);

}  // namespace Linkora
