#include "database/remote/common/ConnectingSocket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/syscall.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>

namespace Vaultra {
namespace Remote {

namespace {

// The line /proc gives for the system call the thread is blocked in: its
// number and arguments, or empty when it runs.
std::string BlockedCall(pid_t thread)
{
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
    std::string line;
    std::getline(file, line);
    return line;
}

// The descriptors that a poll() or select() waits on, read from the blocked
// thread's stack (one may be waited on for several events); none when the
// line is of another call.
std::set<int> WaitedOn(const std::string& line)
{
    long number = -1;
    unsigned long args[4] = {};
    std::set<int> sockets;
    if (std::sscanf(line.c_str(), "%ld %lx %lx %lx %lx", &number, &args[0], &args[1], &args[2], &args[3]) != 5)
        return sockets;
    if (number == SYS_poll || number == SYS_ppoll) {
        const auto* fds = reinterpret_cast<const pollfd*>(args[0]);
        for (unsigned long i = 0; fds && i < args[1] && i < 16; ++i)
            sockets.insert(fds[i].fd);
    } else if (number == SYS_select || number == SYS_pselect6) {
        const int count = static_cast<int>(std::min<unsigned long>(args[0], FD_SETSIZE));
        for (int set = 1; set <= 3; ++set) {
            const auto* fds = reinterpret_cast<const fd_set*>(args[set]);
            for (int fd = 0; fds && fd < count; ++fd)
                if (FD_ISSET(fd, fds))
                    sockets.insert(fd);
        }
    }
    return sockets;
}

// A TCP connection being made, or made and waiting for its TLS handshake.
bool BeingOpened(int socket)
{
    int type = 0;
    socklen_t length = sizeof type;
    if (getsockopt(socket, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM)
        return false;
    tcp_info info{};
    length = sizeof info;
    return getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 &&
           (info.tcpi_state == TCP_SYN_SENT || info.tcpi_state == TCP_ESTABLISHED);
}

}  // namespace

int ConnectingSocketOf(pid_t thread)
{
    const std::string line = BlockedCall(thread);
    // What the call waits on lies on the blocked thread's stack, which stays
    // while it is blocked: read once, then the same call must still be the
    // one it is in.
    const std::set<int> sockets = WaitedOn(line);
    if (sockets.size() != 1 || BlockedCall(thread) != line || !BeingOpened(*sockets.begin()))
        return -1;
    return *sockets.begin();
}

}  // namespace Remote
}  // namespace Vaultra
