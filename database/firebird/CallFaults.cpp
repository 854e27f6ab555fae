#include "database/firebird/CallFaults.h"

#include <string>

namespace Vaultra {
namespace Fb {

CallFaults::Failure CallFaults::Next(bool rollback)
{
    const long call = ++calls_;
    if (failAt_ != 0 && call == failAt_) {
        failed_ = true;
        return failure_;
    }
    if (rollback && failed_ && loseRollback_.exchange(false))
        return Failure::NotDone;
    return Failure::None;
}

void CallFaults::Fail(const char* how, const char* what)
{
    throw Error(std::string(how) + what);
}

}  // namespace Fb
}  // namespace Vaultra
