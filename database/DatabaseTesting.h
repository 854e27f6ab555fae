#pragma once
// For tests only: fails a chosen client call of a local instance's connection
// (prepare, execute, fetch, transaction start or commit), so that a test can
// fail each database call of an operation in turn, and shortens an embedded
// connect's wait for its folder. The program never calls them.

#include "database/IDatabase.h"
#include "database/VaultraApi.h"

namespace Vaultra {
namespace Testing {

// The `call`-th client call from now (1 for the next) fails; 0 fails none.
// False when `database` is not a local instance with a database object.
VAULTRA_API bool FailClientCall(IDatabase* database, long call);
// Whether the chosen call was reached, and failed, since FailClientCall.
VAULTRA_API bool ClientCallFailed(IDatabase* database);
// How long an embedded connect waits for another process to let go of its
// database's folder (30 s unless set).
VAULTRA_API void SetFolderWaitLimit(unsigned milliseconds);

}  // namespace Testing
}  // namespace Vaultra
