#pragma once
// The namespace of the database web service: its elements, the SOAPAction of
// each operation and the namespace table of a runtime context follow it.
//
// The host part is NORVATH_SOAP_SERVICE_HOST when that is set, so that a
// client can follow a service published under another host name.

#include <string>
#include <vector>

struct Namespace;

namespace Vaultra {
namespace Soap {

extern const char* const kDefaultServiceHost;   // "www.norvath.example"
extern const char* const kServiceHostVariable;  // "NORVATH_SOAP_SERVICE_HOST"

// "<host>/VerdanWebService", read from the environment on each call.
std::string ServiceNamespace();

// The namespaces a runtime context declares in its envelopes: SOAP 1.1
// envelope and encoding, XML Schema and its instance, the service and the
// namespaces of its two bindings. Not copyable: the table points into it.
class NamespaceTable {
public:
    explicit NamespaceTable(const std::string& serviceNamespace);
    NamespaceTable(const NamespaceTable&) = delete;
    NamespaceTable& operator=(const NamespaceTable&) = delete;

    const Namespace* Entries() const { return entries_.data(); }
    // The SOAPAction of `operation`: the service namespace, "/", the name.
    std::string Action(const char* operation) const { return service_ + "/" + operation; }

private:
    std::string service_;
    std::string soap11Binding_;
    std::string soap12Binding_;
    std::vector<Namespace> entries_;
};

}  // namespace Soap
}  // namespace Vaultra
