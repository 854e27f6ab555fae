#pragma once
// For the end of a program that must not wait for a long query: the call that
// each local instance's connection is in now (a statement, a fetch, a lock
// wait) is cancelled by the engine and fails as any failed call does; a
// connection that is in none is left alone. Callable from any thread while the
// instances are busy: it takes none of their locks.

#include "database/VaultraApi.h"

namespace Vaultra {

VAULTRA_API void CancelLocalOperations();

}  // namespace Vaultra
