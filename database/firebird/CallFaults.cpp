#include "database/firebird/CallFaults.h"

#include <string>

#include "database/firebird/Error.h"

namespace Vaultra {
namespace Fb {

void CallFaults::Count(const char* what)
{
    const long call = ++calls_;
    if (failAt_ == 0 || call != failAt_)
        return;
    failed_ = true;
    throw Error(std::string("call failed on request: ") + what);
}

}  // namespace Fb
}  // namespace Vaultra
