#pragma once
// The end of the process once the program's own work is done: the layout
// saved, the readers ended or let go (LetGoThreads.h), the database closed.
// What is left is the teardown of Qt and of the libraries, which frees their
// memory piece by piece; every release of memory of a process with several
// threads makes the kernel stop the other processors to forget the mapping,
// and on a busy machine that has taken seconds, the database engine's pools
// most of all.

#include <chrono>

// With a thread let go, ends the process at once with `status`: nothing may
// be torn down under it. Otherwise the ordinary teardown goes on, but past
// `limit` the process ends at once with `status` all the same.
void boundProcessEnd(int status, std::chrono::milliseconds limit);
