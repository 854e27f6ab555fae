/*
 * Holds one process-wide set of ORB settings and turns a settings value into the name and value
 * option pairs that are handed to the ORB when it starts.
 */
#include "database/remote/corba/OrbOptions.h"

namespace Vaultra {
namespace Corba {

OrbOptions& NextOrbOptions()
{
    // This is a function-local static, built on first use, and every caller gets back the same
    // object.
    static OrbOptions options;
    return options;
}

std::vector<std::pair<std::string, std::string>> OrbOptionPairs(const OrbOptions& options)
{
    return {
        {"giopMaxMsgSize", std::to_string(options.maxMessageSize)},
        {"clientCallTimeOutPeriod", std::to_string(options.callTimeoutMs)},
        {"clientConnectTimeOutPeriod", std::to_string(options.connectTimeoutMs)},
        // The wire's `char` carries bytes 128 to 255 unchanged.
        {"nativeCharCodeSet", "ISO-8859-1"},
    };
}

}  // namespace Corba
}  // namespace Vaultra
