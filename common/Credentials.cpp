#include "common/Credentials.h"

namespace Common {

std::string WithoutCredentials(const std::string& server)
{
    // The scheme as the SOAP client finds it: a "://" further on (in a path
    // or a query) starts nothing.
    const std::string::size_type colon = server.find(':');
    const std::string::size_type rest =
        colon != std::string::npos && server.compare(colon + 1, 2, "//") == 0 ? colon + 3 : 0;
    const std::string::size_type authorityEnd = server.find_first_of("/?#", rest);
    // The last '@' of the authority: a password may hold one.
    std::string::size_type at = server.rfind('@', authorityEnd);
    if (at == std::string::npos || at < rest)
        at = server.find('@', rest);
    if (at == std::string::npos)
        return server;
    return server.substr(0, rest) + server.substr(at + 1);
}

}  // namespace Common
