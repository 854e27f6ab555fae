/*
 * Helpers for the reply memory benchmarks: a loopback listener that exits the process on failure,
 * a send of a whole string, the peak resident memory read from /proc, and one aligned report line.
 * A caller reads PeakKb before and after its call and passes both to Report.
 */
#include "bench/database/ReplyMemory.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "tests/support/LoopbackListener.h"

namespace ReplyMemory {

int Listen(int& port)
{
    const int listener = TestSupport::ListenOnLoopback(1, port);
    if (listener < 0) {
        std::perror("listen");
        std::exit(1);
    }
    return listener;
}

bool SendAll(int socket, const std::string& data)
{
    size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error return rather than SIGPIPE, so the loop
        // returns false; a partial send only advances `sent`.
        ssize_t n = send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

long PeakKb()
{
    const char* field = "VmHWM:";
    std::ifstream status("/proc/self/status");
    // A line such as "VmHWM:   5120 kB" gives 5120: stol skips the blanks and stops at " kB";
    // without such a line the result is -1.
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, std::strlen(field), field) == 0)
            return std::stol(line.substr(std::strlen(field) + 1));
    return -1;
}

void Report(const char* reply, double replyBytes, const std::string& outcome, double seconds, long beforeKb,
            long afterKb)
{
    // Whole MiB are truncated: 1,572,864 bytes prints "1 MiB".
    const std::string size = replyBytes < 1024 * 1024
                                 ? std::to_string(static_cast<long>(replyBytes)) + " B"
                                 : std::to_string(static_cast<long>(replyBytes / (1024 * 1024))) + " MiB";
    std::printf("%-50s %10s  %-34s %8.2f s  peak %6.0f MiB (%.0f before)\n", reply, size.c_str(), outcome.c_str(),
                seconds, afterKb / 1024.0, beforeKb / 1024.0);
    std::fflush(stdout);
}

}  // namespace ReplyMemory
