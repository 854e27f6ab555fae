#pragma once
// What the reply memory benchmarks share: a listening socket on loopback,
// sending, the peak resident memory, and the report line.

#include <string>

namespace ReplyMemory {

// A listening socket on 127.0.0.1 with its port; exits on failure.
int Listen(int& port);
bool SendAll(int socket, const std::string& data);
// The peak resident memory of this process so far (VmHWM), in kB.
long PeakKb();
void Report(const char* reply, double replyBytes, const std::string& outcome, double seconds, long beforeKb,
            long afterKb);

}  // namespace ReplyMemory
