#include "database/firebird/Error.h"

namespace Vaultra {
namespace Fb {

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
    throw Error(message, status[1]);
}

}  // namespace Fb
}  // namespace Vaultra
