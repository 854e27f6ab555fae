#pragma once
// The embedded engine opens its database files and the files of its lock
// folder without close-on-exec, so a child process started meanwhile (the
// manual's viewer, a helper) keeps them, and the engine's locks on them, for
// as long as it runs: the database stays locked after this process let it
// go, and a lock the process held when it was killed stays held.

#include <string>

namespace Vaultra {
namespace Fb {

// Marks this process's descriptors of `database` and of the engine's lock
// folder close-on-exec. A child started by another thread while the engine
// opens a file still gets that one.
void KeepEngineFilesFromChildren(const std::string& database);

}  // namespace Fb
}  // namespace Vaultra
