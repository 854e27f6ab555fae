/*
 * Readies a SOAP context for https client calls, taking the trusted certificates from the
 * environment variable or from the system folder.
 */
#include "database/remote/soap/TlsTrust.h"

#include <sys/stat.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "stdsoap2.h"

namespace Vaultra {
namespace Soap {

const char* const kDefaultTrustedCertificates = "/etc/ssl/certs";
const char* const kTrustedCertificatesVariable = "NORVATH_SOAP_TRUSTED_CA";

namespace {

bool IsFolder(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

int PrepareTls(struct soap* context)
{
    static std::once_flag once;
    // The library is set up once per process, however many contexts or threads call in.
    std::call_once(once, [] { soap_ssl_init(); });

    const char* chosen = std::getenv(kTrustedCertificatesVariable);
    // An unset or empty variable falls back to the system folder.
    const std::string trusted = chosen && *chosen ? chosen : kDefaultTrustedCertificates;
    // Anything that is not a folder, a path that does not exist too, goes to the runtime as a
    // certificate file.
    const bool folder = IsFolder(trusted);
    // SOAP_SSL_DEFAULT requires the server's certificate and checks its host
    // name; no flag here relaxes either.
    return soap_ssl_client_context(context, SOAP_SSL_DEFAULT, nullptr, nullptr,
                                   folder ? nullptr : trusted.c_str(), folder ? trusted.c_str() : nullptr,
                                   nullptr);
}

}  // namespace Soap
}  // namespace Vaultra
