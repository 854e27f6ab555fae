#pragma once
// Why an embedded connect was refused: a lock of the engine's lock folder that
// a process which ended left held (a copy of the program killed in the middle
// of its connect), which would keep every connect through the folder waiting
// for ever while another process keeps its file open. A probe only: it holds
// nothing.

#include <string>

#include "database/VaultraApi.h"

namespace Vaultra {

// Whether there is one; `lockFile` names it.
VAULTRA_API bool FindStaleEngineLock(std::string& lockFile);

}  // namespace Vaultra
