#include "database/remote/common/ConnectingSocket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>

#include <cstdio>
#include <fstream>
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

// The pollfd array and its length, when the line is that of a poll().
bool PollArguments(const std::string& line, const pollfd*& fds, unsigned long& count)
{
    long number = -1;
    unsigned long first = 0;
    unsigned long second = 0;
    if (std::sscanf(line.c_str(), "%ld %lx %lx", &number, &first, &second) != 3)
        return false;
    if (number != SYS_poll && number != SYS_ppoll)
        return false;
    fds = reinterpret_cast<const pollfd*>(first);
    count = second;
    return fds != nullptr;
}

bool ConnectUnderWay(int socket)
{
    int type = 0;
    socklen_t length = sizeof type;
    if (getsockopt(socket, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM)
        return false;
    tcp_info info{};
    length = sizeof info;
    return getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 && info.tcpi_state == TCP_SYN_SENT;
}

}  // namespace

int ConnectingSocketOf(pid_t thread)
{
    const std::string line = BlockedCall(thread);
    const pollfd* fds = nullptr;
    unsigned long count = 0;
    if (!PollArguments(line, fds, count) || count != 1)
        return -1;
    // The array lies on the blocked thread's stack, which stays while it is
    // blocked: read once, then the same call must still be the one it is in.
    const int socket = fds->fd;
    if (BlockedCall(thread) != line || !ConnectUnderWay(socket))
        return -1;
    return socket;
}

}  // namespace Remote
}  // namespace Vaultra
