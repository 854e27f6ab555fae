/*
 * Decides whether a path names a terminal. The path must be a character device, and the kernel's
 * terminal driver list must have a line whose major number is the device's and whose minor field
 * covers the device's minor number.
 */
#include "devices/stream/TerminalDevice.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>
#include <string>

#include "devices/PortNames.h"

namespace Linkora {

// "name node major minor-or-range type" a line.
bool IsTerminalDevice(dev_t device)
{
    // A list that cannot be read yields no lines, so the answer is false.
    std::ifstream drivers("/proc/tty/drivers");
    std::string line;
    while (std::getline(drivers, line)) {
        std::istringstream fields(line);
        std::string name, node, minors;
        unsigned driverMajor = 0;
        if (!(fields >> name >> node >> driverMajor >> minors) || driverMajor != major(device))
            continue;
        unsigned first = 0, last = 0;
        char dash = 0;
        std::istringstream range(minors);
        if (!(range >> first))
            continue;
        // A lone minor such as "64" fails to read the dash and covers just itself. A field like
        // "64-111" covers both ends inclusive.
        if (!(range >> dash >> last) || dash != '-')
            last = first;
        if (minor(device) >= first && minor(device) <= last)
            return true;
    }
    return false;
}

bool IsTerminalPath(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode) && IsTerminalDevice(info.st_rdev);
}

}  // namespace Linkora
