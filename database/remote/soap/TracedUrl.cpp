/*
 * Removes the user:password part of a URL before the URL is logged.
 */
#include "database/remote/soap/TracedUrl.h"

namespace Vaultra {
namespace Soap {

std::string UrlWithoutCredentials(const std::string& url)
{
    const std::string::size_type scheme = url.find("://");
    const std::string::size_type authority = scheme == std::string::npos ? 0 : scheme + 3;
    const std::string::size_type authorityEnd = url.find_first_of("/?#", authority);
    const std::string::size_type at = url.rfind('@', authorityEnd == std::string::npos ? url.size() : authorityEnd);
    // An '@' only after the host, or none, leaves the URL unchanged.
    if (at == std::string::npos || at < authority)
        return url;
    return url.substr(0, authority) + url.substr(at + 1);
}

}  // namespace Soap
}  // namespace Vaultra
