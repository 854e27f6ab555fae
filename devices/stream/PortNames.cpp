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

// Letters, digits, '-' and '_' only: a name is never a path of its own.
bool IsPlainName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxNameLength)
        return false;
    for (char c : name) {
        if (!isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
            return false;
    }
    return true;
}

// The number after `prefix` (any letter case), or -1 when `name` is not the
// prefix followed by 1 to 3 digits.
int PortNumber(const std::string& name, const char* prefix)
{
    size_t length = strlen(prefix);
    if (name.size() <= length || name.size() > length + kMaxPortDigits)
        return -1;
    if (strncasecmp(name.c_str(), prefix, length) != 0)
        return -1;
    int number = 0;
    for (size_t i = length; i < name.size(); ++i) {
        if (!isdigit(static_cast<unsigned char>(name[i])))
            return -1;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

}  // namespace

std::string ResolvePortName(const std::string& name)
{
    if (!IsPlainName(name))
        return "";

    std::string folder = Common::GetPortsFolder();
    if (!folder.empty()) {
        std::string link = folder + "/" + name;
        struct stat entry {};
        if (lstat(link.c_str(), &entry) == 0)
            return link;
    }

    int number = PortNumber(name, "COM");
    if (number >= 1)
        return "/dev/ttyS" + std::to_string(number - 1);
    number = PortNumber(name, "USB");
    if (number >= 0)
        return "/dev/ttyUSB" + std::to_string(number);
    number = PortNumber(name, "ACM");
    if (number >= 0)
        return "/dev/ttyACM" + std::to_string(number);
    return "";
}

}  // namespace Linkora
