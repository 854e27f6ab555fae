// The runtime's default namespace table, used by a context until it is given
// its own. The shared runtime refers to it by name, so every program and
// library that carries the generated code carries this table with it.

#include "database/remote/soap/DefaultServiceHost.h"
#include "stdsoap2.h"

__attribute__((visibility("default"))) struct Namespace namespaces[] = {
    {"SOAP-ENV", "http://schemas.xmlsoap.org/soap/envelope/", nullptr, nullptr},
    {"SOAP-ENC", "http://schemas.xmlsoap.org/soap/encoding/", nullptr, nullptr},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance", nullptr},
    {"xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr},
    {"vw", VAULTRA_SOAP_DEFAULT_HOST "/VerdanWebService", nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};
