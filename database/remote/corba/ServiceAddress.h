#pragma once
// The address of a remote database service as callers give it.

#include <string>

namespace Vaultra {
namespace Corba {

// A host name, a dotted IPv4 address or a bracketed IPv6 address of at most
// 253 characters, and a port from 1 to 65535.
bool IsServiceAddress(const std::string& host, unsigned int port);

}  // namespace Corba
}  // namespace Vaultra
