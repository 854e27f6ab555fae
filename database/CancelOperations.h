#pragma once
// For the end of a program that must not wait for a long query: the call that
// each local instance's connection is in now (a statement, a fetch, a lock
// wait) is cancelled by the engine and fails as any failed call does; a
// connection that is in none is left alone. Callable from any thread while the
// instances are busy: it takes none of their locks.

#include "database/VaultraApi.h"

namespace Vaultra {

VAULTRA_API void CancelLocalOperations();

// The same for the SOAP and CORBA instances: each call under way, also one
// waiting for a silent service, for its connection to be made or for another
// thread's transaction, has its connection shut and fails as a call whose
// reply was lost (a rollback it was to make stays owed); the next call
// connects anew. One that waited for another thread's transaction has sent
// nothing and owes nothing: that thread keeps its transaction. A write whose
// request may have gone out is first given its reply, for a while
// (Remote::CallInFlight::WriteGrace, 2 s), and succeeds when it comes.
// Callable from any thread, and again.
VAULTRA_API void CancelRemoteOperations();

// Both: what the end of a program calls.
VAULTRA_API void CancelOperations();

// How many cancels were asked for in this process so far: a caller whose
// database work failed can tell whether a cancel came while it ran, and say
// so instead of blaming the database.
VAULTRA_API unsigned long CancelsAskedFor();

}  // namespace Vaultra
