#pragma once
// Server names as traces and messages show them: passwords never reach either.

#include <string>

namespace Common {

// `server` without the user and password it holds, as the SOAP client reads
// them from a URL and as a URL's authority holds them. The text after the
// first ':' when "//" follows it (else from the start) is the rest: its
// user:password@ (or user@) part ends at the last '@' before the first '/',
// '?' or '#'; with no '@' there, at its first '@' anywhere, as the SOAP client
// takes everything up to that '@' for the user and password (a password with
// a '/', '?' or '#' in it), and speaks to the host after it. Anything else
// comes back unchanged.
std::string WithoutCredentials(const std::string& server);

}  // namespace Common
