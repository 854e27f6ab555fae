// The machine's serial ports, named as an object record stores them.

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/shell/core/DesktopHelpers.h"
#include "common/Paths.h"

namespace {

const size_t kMaxPortName = 6;

namespace fs = std::filesystem;

// A terminal device is there (a link is followed).
bool isCharacterDevice(const fs::path& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

// Only names the port resolver accepts: letters, digits, '-' and '_'.
bool isPlainName(const std::string& name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

// The numbers n of the devices `<prefix>n` of a folder, in ascending order.
std::set<int> numberedEntries(const std::string& folder, const std::string& prefix)
{
    std::set<int> numbers;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (!isCharacterDevice(entry.path()))
            continue;
        std::string name = entry.path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string digits = name.substr(prefix.size());
        if (digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        numbers.insert(std::atoi(digits.c_str()));
    }
    return numbers;
}

// The kernel names the UART behind a standard port; type 0 means none, the
// usual case for the ttyS entries a PC always has.
bool hasUart(const PortFolders& folders, int index)
{
    std::string base = folders.ttyClass + "/ttyS" + std::to_string(index);
    std::ifstream typeFile(base + "/type");
    int type = 0;
    if (typeFile >> type)
        return type != 0;
    // Without the sysfs attribute, ask the driver.
    std::string device = folders.devices + "/ttyS" + std::to_string(index);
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
            if (isPlainName(name) && isCharacterDevice(entry.path()))
                links.insert(name);
        }
        for (const std::string& name : links)
            appendIfNew(ports, name);
    }
    for (int index : numberedEntries(folders.devices, "ttyS"))
        if (hasUart(folders, index))
            appendIfNew(ports, "COM" + std::to_string(index + 1));
    for (int number : numberedEntries(folders.devices, "ttyUSB"))
        appendIfNew(ports, "USB" + std::to_string(number));
    for (int number : numberedEntries(folders.devices, "ttyACM"))
        appendIfNew(ports, "ACM" + std::to_string(number));
}
