#pragma once
// For tests only: fails a chosen client call of a local instance's
// connections (attach, statement calls, transaction start, commit and
// rollback), so that a test can fail each database call of an operation, or
// of a connect, in turn. The program never calls it.

#include "database/IDatabase.h"
#include "database/VaultraApi.h"

namespace Vaultra {
namespace Testing {

enum class ClientCallFault {
    NotDone,              // refused or lost on its way: nothing happened
    ReplyLost,            // done, but reported failed
    NotDoneRollbackLost,  // not done, and the first rollback after it is lost too
};

// The `call`-th client call from now (1 for the next) fails; 0 fails none.
// Armed on the instance, it also reaches the connections of its next
// Connect. False when `database` is not a local instance.
VAULTRA_API bool FailClientCall(IDatabase* database, long call, ClientCallFault fault = ClientCallFault::NotDone);
// Whether the chosen call was reached, and failed, since FailClientCall.
VAULTRA_API bool ClientCallFailed(IDatabase* database);

}  // namespace Testing
}  // namespace Vaultra
