#pragma once
// The host inside the service's namespace unless the environment names
// another (see ServiceNamespace.h); a literal, for the runtime's static table.

#define VAULTRA_SOAP_DEFAULT_HOST "www.norvath.example"
