// The machine's serial ports, named as an object record stores them.

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/shell/core/DesktopHelpers.h"
#include "common/Paths.h"
#include "devices/PortNames.h"

namespace {

const size_t kMaxPortName = 6;

namespace fs = std::filesystem;

// What the device library would open: a terminal (a link is followed). A
// link to another kind of device (/dev/null) is no port.
bool isTerminal(const fs::path& path)
{
    return Linkora::IsTerminalPath(path.string());
}

// The standard ports among the devices of a folder, in the order offered.
std::vector<Linkora::StandardPort> standardPorts(const std::string& folder)
{
    std::vector<Linkora::StandardPort> ports;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        Linkora::StandardPort port;
        if (isTerminal(entry.path()) && Linkora::StandardPortOfDevice(entry.path().filename().string(), port))
            ports.push_back(port);
    }
    std::sort(ports.begin(), ports.end(), [](const Linkora::StandardPort& a, const Linkora::StandardPort& b) {
        return a.family != b.family ? a.family < b.family : a.number < b.number;
    });
    return ports;
}

// The kernel names the UART behind a standard port; type 0 means none, the
// usual case for the ttyS entries a PC always has.
bool hasUart(const PortFolders& folders, const std::string& deviceFile)
{
    std::ifstream typeFile(folders.ttyClass + "/" + deviceFile + "/type");
    int type = 0;
    if (typeFile >> type)
        return type != 0;
    // Without the sysfs attribute, ask the driver.
    std::string device = folders.devices + "/" + deviceFile;
    int fd = open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct serial_struct info {};
    bool present = ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    close(fd);
    return present;
}

void appendIfNew(std::vector<std::string>& ports, const std::string& name)
{
    if (name.size() <= kMaxPortName && std::find(ports.begin(), ports.end(), name) == ports.end())
        ports.push_back(name);
}

}  // namespace

PortFolders systemPortFolders()
{
    return {Common::GetPortsFolder(), "/dev", "/sys/class/tty"};
}

void listComPorts(const PortFolders& folders, std::vector<std::string>& ports)
{
    ports.clear();
    if (!folders.links.empty()) {
        // A link that leads nowhere (a simulator that has stopped) is no port.
        std::set<std::string> links;
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(folders.links, error)) {
            std::string name = entry.path().filename().string();
            if (Linkora::IsPlainPortName(name) && isTerminal(entry.path()))
                links.insert(name);
        }
        for (const std::string& name : links)
            appendIfNew(ports, name);
    }
    for (const Linkora::StandardPort& port : standardPorts(folders.devices))
        if (!port.uart || hasUart(folders, port.device))
            appendIfNew(ports, port.name);
}
