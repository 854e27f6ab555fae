#pragma once
// The stored passwords ("Password" of the database, "ReplPassword" of the
// replication target). They go to the desktop's secret store; where none runs
// (a headless machine), to the settings file, which is then readable by its
// owner only. A password is never traced or shown.
//
// The secret store is spoken to on a thread of its own while the caller
// waits: nothing else of the caller's thread runs meanwhile, so any thread may
// call these.

#include <string>

// The password kept under `key` (Windows-1251), `fallback` when none is.
std::string readPassword(const char* key, const char* fallback);
void writePassword(const char* key, const std::string& password);
