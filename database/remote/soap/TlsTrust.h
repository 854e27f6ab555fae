#pragma once
// Whom an https service must prove itself to: the certificate authorities the
// client trusts. The server's certificate must chain to one of them and name
// the URL's host; nothing else is accepted.
//
// NORVATH_SOAP_TRUSTED_CA, when set, names a PEM file of trusted certificates
// or a folder of them (hashed as in /etc/ssl/certs) in place of the system's.

struct soap;

namespace Vaultra {
namespace Soap {

extern const char* const kDefaultTrustedCertificates;  // "/etc/ssl/certs"
extern const char* const kTrustedCertificatesVariable;  // "NORVATH_SOAP_TRUSTED_CA"

// Readies `context` for https with the trust above; SOAP_OK or the runtime's
// error.
int PrepareTls(struct soap* context);

}  // namespace Soap
}  // namespace Vaultra
