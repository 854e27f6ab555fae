#include "app/shell/ProgramEnd.h"

#include <unistd.h>

#include <cstdio>
#include <thread>

#include "app/shell/LetGoThreads.h"

void boundProcessEnd(int status, std::chrono::milliseconds limit)
{
    // Every trace line is on disk already; what the standard streams hold is
    // not.
    std::fflush(nullptr);
    if (threadsLetGo())
        ::_exit(status);
    // Only a sleep and _exit: the teardown it bounds may hold any lock.
    std::thread([status, limit] {
        std::this_thread::sleep_for(limit);
        ::_exit(status);
    }).detach();
}
