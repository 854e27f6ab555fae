#pragma once
// SIGINT, SIGTERM and SIGHUP ask a test server to stop; a second one ends it
// at once. Installed once its database is open: the Firebird client library
// puts its own handlers of SIGINT and SIGTERM in place at its first
// attachment, which would take the signals from the server.

namespace TestServers {

void CatchStopSignals();

// Blocks until one of the signals came.
void WaitForStopSignal();

}  // namespace TestServers
