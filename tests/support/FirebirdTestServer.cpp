#include "tests/support/FirebirdTestServer.h"

#include <cstdlib>

namespace TestSupport {

const char* const kNoFirebirdServer =
    "NORVATH_TEST_FB_SERVER and NORVATH_TEST_FB_PASSWORD are not set: "
    "run through scripts/test.sh, which starts the Firebird test server";

std::optional<FirebirdTestServer> StartedFirebirdServer()
{
    const char* host = std::getenv("NORVATH_TEST_FB_SERVER");
    const char* password = std::getenv("NORVATH_TEST_FB_PASSWORD");
    if (!host || !password)
        return std::nullopt;
    return FirebirdTestServer{host, password};
}

}  // namespace TestSupport
