#pragma once
// What the reply memory benchmarks share: a listening socket on loopback,
// sending, the peak resident memory, and the report line.

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace ReplyMemory {

// A listening socket on 127.0.0.1 with its port; exits on failure.
int Listen(int& port);
bool SendAll(int socket, const std::string& data);
// The peak resident memory of this process so far (VmHWM), in kB.
long PeakKb();
void Report(const char* reply, double replyBytes, const std::string& outcome, double seconds, long beforeKb,
            long afterKb);

// Runs `measure` (which must not return) for each reply in a child process
// of its own, one after another, so that each has its own peak.
template <class Reply, class Measure>
void EachInItsOwnProcess(const std::vector<Reply>& replies, Measure measure)
{
    for (const Reply& reply : replies) {
        pid_t child = fork();
        if (child == 0)
            measure(reply);
        waitpid(child, nullptr, 0);
    }
}

}  // namespace ReplyMemory
