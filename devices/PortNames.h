#pragma once
// Which device a port name stands for. Port names come from the object
// records, which may arrive from a remote or replicated database, so only
// these names lead anywhere:
//   a name with an entry in the ports folder (<user data>/Norvath/ports/<name>),
//   which wins; COMn -> /dev/ttyS(n-1), USBn -> /dev/ttyUSBn, ACMn -> /dev/ttyACMn.

#include <string>

namespace Linkora {

// The path to open for `name`, or empty when the name is refused. The caller
// still checks that what it opens is a terminal.
std::string ResolvePortName(const std::string& name);

}  // namespace Linkora
