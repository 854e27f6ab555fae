#pragma once
// SIGINT and SIGTERM against the embedded engine. At its first call the
// Firebird client library puts its own handlers of both in place, and they
// shut the whole engine down: every attachment of the process fails with
// "connection shutdown", and so does every later attach, while the process
// runs on (a program, the archiver and a test binary run one engine for
// hours). Its handlers also take the place of the default action without
// keeping it, so a process that left either signal alone no longer ends by it.

namespace Vaultra {
namespace Fb {

// Once per process, before the engine's first call: the engine refuses a
// shutdown asked for by a signal, and a signal whose action is still the
// default ends the process as the default would. A handler the process put in
// place itself keeps running (the engine calls the handler it found). Every
// attachment calls it.
void KeepEngineThroughSignals();

// For tests: how many shutdowns asked for by a signal the engine was refused.
unsigned RefusedSignalShutdowns();

}  // namespace Fb
}  // namespace Vaultra
