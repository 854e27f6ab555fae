#pragma once
// A listening socket on loopback whose accept queue is full: the kernel drops
// the SYN of any further connect, which then waits for an answer that never
// comes, as on a host that drops connection attempts.

#include <vector>

namespace TestSupport {

class FullBacklog {
public:
    // Throws std::runtime_error when the queue cannot be filled.
    FullBacklog();
    ~FullBacklog();
    FullBacklog(const FullBacklog&) = delete;
    FullBacklog& operator=(const FullBacklog&) = delete;

    int Port() const { return port_; }

private:
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

}  // namespace TestSupport
