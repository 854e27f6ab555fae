#pragma once
// Threads the program ends without. A reader asked to stop gives its object
// up at its next attempt, and one attempt on a silent line may take seconds:
// at the program's end such a thread is waited for only so long, then let
// go, and the process ends without tearing the libraries down under it
// (ProgramEnd.h).

#include <chrono>

class QThread;

// How long the program's end waits for a thread it stopped: 2 s, unless a
// test says otherwise.
std::chrono::milliseconds threadEndLimit();
void setThreadEndLimit(std::chrono::milliseconds limit);

// Waits for `thread` to end, at most `limit`; true when it has. Otherwise
// lets it go: it leaves its parent, so that nothing destroys it while it
// runs, and lives on until the process ends.
bool endedOrLetGo(QThread& thread, std::chrono::milliseconds limit);
// Whether a thread was let go.
bool threadsLetGo();
