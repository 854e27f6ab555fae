#include "devices/PortNames.h"

#include <sys/stat.h>

#include <cctype>
#include <cstring>

#include "common/Paths.h"

namespace Linkora {

namespace {

// Long enough for any name a user gives a link; the stored names have 6.
const size_t kMaxNameLength = 32;
const size_t kMaxPortDigits = 3;

// The standard ports, in the order a port list offers them: the name's number
// is the device's plus `offset`.
struct PortFamily {
    const char* name;
    const char* device;
    int offset;
    bool uart;
};

const PortFamily kFamilies[] = {
    {"COM", "ttyS", 1, true},
    {"USB", "ttyUSB", 0, false},
    {"ACM", "ttyACM", 0, false},
};

// The number after `prefix` (any letter case), or -1 when `text` is not the
// prefix followed by 1 to `maxDigits` digits.
int NumberAfter(const std::string& text, const char* prefix, size_t maxDigits)
{
    size_t length = strlen(prefix);
    if (text.size() <= length || text.size() > length + maxDigits)
        return -1;
    if (strncasecmp(text.c_str(), prefix, length) != 0)
        return -1;
    int number = 0;
    for (size_t i = length; i < text.size(); ++i) {
        if (!isdigit(static_cast<unsigned char>(text[i])))
            return -1;
        number = number * 10 + (text[i] - '0');
    }
    return number;
}

}  // namespace

bool IsPlainPortName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxNameLength)
        return false;
    for (char c : name) {
        if (!isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
            return false;
    }
    return true;
}

std::string ResolvePortName(const std::string& name)
{
    if (!IsPlainPortName(name))
        return "";

    std::string folder = Common::GetPortsFolder();
    if (!folder.empty()) {
        std::string link = folder + "/" + name;
        struct stat entry {};
        if (lstat(link.c_str(), &entry) == 0)
            return link;
    }

    for (const PortFamily& family : kFamilies) {
        int number = NumberAfter(name, family.name, kMaxPortDigits);
        if (number >= family.offset)
            return std::string("/dev/") + family.device + std::to_string(number - family.offset);
        if (number >= 0)
            return "";
    }
    return "";
}

bool StandardPortOfDevice(const std::string& deviceFile, StandardPort& port)
{
    for (size_t i = 0; i < sizeof kFamilies / sizeof kFamilies[0]; ++i) {
        const PortFamily& family = kFamilies[i];
        // Device names are case-sensitive, unlike port names.
        if (deviceFile.compare(0, strlen(family.device), family.device) != 0)
            continue;
        int number = NumberAfter(deviceFile, family.device, kMaxPortDigits);
        if (number < 0)
            continue;
        std::string name = family.name + std::to_string(number + family.offset);
        if (NumberAfter(name, family.name, kMaxPortDigits) < 0)
            return false;
        port.name = name;
        port.device = deviceFile;
        port.family = int(i);
        port.number = number;
        port.uart = family.uart;
        return true;
    }
    return false;
}

}  // namespace Linkora
