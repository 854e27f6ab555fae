/*
 * Builds the service namespace from the environment or the built-in host, and a namespace table
 * whose rows point into strings the table itself owns.
 */
#include "database/remote/soap/ServiceNamespace.h"

#include <cstdlib>

#include "database/remote/soap/DefaultServiceHost.h"
#include "stdsoap2.h"

namespace Vaultra {
namespace Soap {

const char* const kDefaultServiceHost = VAULTRA_SOAP_DEFAULT_HOST;
const char* const kServiceHostVariable = "NORVATH_SOAP_SERVICE_HOST";

std::string ServiceNamespace()
{
    // An unset or empty variable falls back to the default host, so a host "h" gives
    // "h/VerdanWebService".
    const char* host = std::getenv(kServiceHostVariable);
    return std::string(host && *host ? host : kDefaultServiceHost) + "/VerdanWebService";
}

NamespaceTable::NamespaceTable(const std::string& serviceNamespace)
    : service_(serviceNamespace),
      soap11Binding_(serviceNamespace + "/ServiceSoap"),
      soap12Binding_(serviceNamespace + "/ServiceSoap12")
{
    // The service and binding rows point at the member strings' buffers, which is why copying is
    // deleted; the all-null row ends the table.
    entries_ = {
        {"SOAP-ENV", "http://schemas.xmlsoap.org/soap/envelope/", nullptr, nullptr},
        {"SOAP-ENC", "http://schemas.xmlsoap.org/soap/encoding/", nullptr, nullptr},
        {"xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance", nullptr},
        {"xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr},
        {"vw", service_.c_str(), nullptr, nullptr},
        {"vwsoap", soap11Binding_.c_str(), nullptr, nullptr},
        {"vwsoap12", soap12Binding_.c_str(), nullptr, nullptr},
        {nullptr, nullptr, nullptr, nullptr},
    };
}

}  // namespace Soap
}  // namespace Vaultra
