#pragma once
// What the process's ORB is given besides the naming service: both sides of
// the service (this client and the test servant) use the same limits.

#include <string>
#include <utility>
#include <vector>

namespace Vaultra {
namespace Corba {

// A month of one-second GPS records (about 105 MB on the wire) must fit in one
// reply; the ORB's own default (2 MB) holds about 50,000 records.
constexpr unsigned long DefaultMaxMessageSize = 128ul * 1024 * 1024;
// A service that stops answering holds a caller no longer than this. Long
// enough for a month of records to be stored by a busy server.
constexpr unsigned long DefaultCallTimeoutMs = 10ul * 60 * 1000;

// A new connection, to the naming service or to the service, is given up
// after this long, whatever is left of the call's time: a host that drops
// connection attempts would otherwise hold the call for the kernel's connect
// time-out (over two minutes). As the web service's connect.
constexpr unsigned long DefaultConnectTimeoutMs = 10ul * 1000;

struct OrbOptions {
    unsigned long maxMessageSize = DefaultMaxMessageSize;
    unsigned long callTimeoutMs = DefaultCallTimeoutMs;
    unsigned long connectTimeoutMs = DefaultConnectTimeoutMs;
};

// The options the next ORB start uses; tests lower them.
OrbOptions& NextOrbOptions();

// As ORB_init's option table: name and value pairs.
std::vector<std::pair<std::string, std::string>> OrbOptionPairs(const OrbOptions& options);

}  // namespace Corba
}  // namespace Vaultra
