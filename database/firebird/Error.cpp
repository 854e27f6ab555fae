#include "database/firebird/Error.h"

#include <algorithm>

namespace Vaultra {
namespace Fb {

namespace {

// The error codes of a status vector: the values of its isc_arg_gds items.
std::vector<ISC_STATUS> ErrorCodes(const ISC_STATUS* status)
{
    std::vector<ISC_STATUS> codes;
    for (int i = 0; i + 1 < ISC_STATUS_LENGTH && status[i] != isc_arg_end;) {
        const ISC_STATUS type = status[i];
        if (type == isc_arg_gds)
            codes.push_back(status[i + 1]);
        // A counted string takes its length and its text; the others one value.
        i += type == isc_arg_cstring ? 3 : 2;
    }
    return codes;
}

}  // namespace

bool Error::Reports(ISC_STATUS code) const
{
    return std::find(codes_.begin(), codes_.end(), code) != codes_.end();
}

void Check(const ISC_STATUS* status)
{
    if (status[0] != 1 || status[1] == 0)
        return;
    // Every line Firebird gives for the status, joined into one line so that it
    // fits one trace record.
    std::string message;
    char line[512];
    const ISC_STATUS* cursor = status;
    while (fb_interpret(line, sizeof line, &cursor) > 0) {
        if (!message.empty())
            message += "; ";
        message += line;
    }
    for (char& c : message)
        if (c == '\r' || c == '\n')
            c = ' ';
    if (message.empty())
        message = "Firebird error " + std::to_string(status[1]);
    throw Error(message, ErrorCodes(status));
}

}  // namespace Fb
}  // namespace Vaultra
