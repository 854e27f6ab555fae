#include "database/remote/corba/ServiceAddress.h"

#include <arpa/inet.h>

#include <cctype>

namespace Vaultra {
namespace Corba {

namespace {

// Letters, digits and inner hyphens in labels of 1 to 63 characters, joined
// by dots; dotted IPv4 addresses are of this form too.
bool IsHostName(const std::string& host)
{
    size_t label = 0;
    for (size_t i = 0; i <= host.size(); ++i) {
        if (i == host.size() || host[i] == '.') {
            if (label == 0 || label > 63 || host[i - 1] == '-' || host[i - label] == '-')
                return false;
            label = 0;
        } else if (std::isalnum(static_cast<unsigned char>(host[i])) || host[i] == '-') {
            ++label;
        } else {
            return false;
        }
    }
    return true;
}

bool IsBracketedIPv6(const std::string& host)
{
    if (host.size() < 3 || host.front() != '[' || host.back() != ']')
        return false;
    in6_addr address;
    return inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &address) == 1;
}

}  // namespace

bool IsServiceAddress(const std::string& host, unsigned int port)
{
    if (port < 1 || port > 65535 || host.empty() || host.size() > 253)
        return false;
    return IsHostName(host) || IsBracketedIPv6(host);
}

}  // namespace Corba
}  // namespace Vaultra
