#include "database/remote/common/ConnectingSocket.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <utility>

namespace Vaultra {
namespace Remote {

namespace {

std::function<void()>& BeforeSocketCopy()
{
    static std::function<void()> step;
    return step;
}

std::string TaskFile(pid_t thread, const char* name)
{
    return "/proc/self/task/" + std::to_string(thread) + "/" + name;
}

// The line /proc gives for the system call the thread is blocked in: its
// number and arguments, or something else when it runs.
std::string BlockedCall(pid_t thread)
{
    std::ifstream file(TaskFile(thread, "syscall"));
    std::string line;
    std::getline(file, line);
    return line;
}

// How often the thread has gone to sleep: the same count twice means it
// slept without a break in between (a wake-up that it slept through again
// counts too, so a look may be missed, never a wrong one taken). -1 when
// unknown.
long Sleeps(pid_t thread)
{
    std::ifstream file(TaskFile(thread, "status"));
    const std::string field = "voluntary_ctxt_switches:";
    for (std::string line; std::getline(file, line);) {
        if (line.compare(0, field.size(), field) == 0)
            return std::stol(line.substr(field.size()));
    }
    return -1;
}

// Reads `size` bytes of this process at `address`, as the blocked thread's
// stack holds them: false where nothing is mapped (an argument that was no
// pointer). Read through /proc, which fails there instead of faulting.
bool ReadOwnMemory(unsigned long address, void* into, size_t size)
{
    const int memory = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (memory < 0)
        return false;
    const ssize_t read = ::pread(memory, into, size, static_cast<off_t>(address));
    ::close(memory);
    return read == static_cast<ssize_t>(size);
}

// The descriptors a poll() or select() waits on, read from the blocked
// thread's stack (one may be waited on for several events); none when the
// line is of another call. A poll that a stop of the process interrupted is
// restarted as restart_syscall with its arguments kept; it is taken for a
// poll only for one descriptor, which the other calls restarted so (sleeps,
// futex waits) cannot pass for.
std::set<int> WaitedOn(const std::string& line)
{
    long number = -1;
    unsigned long args[4] = {};
    std::set<int> sockets;
    if (std::sscanf(line.c_str(), "%ld %lx %lx %lx %lx", &number, &args[0], &args[1], &args[2], &args[3]) != 5)
        return sockets;
    const bool restarted = number == SYS_restart_syscall && args[1] == 1;
    if (number == SYS_poll || number == SYS_ppoll || restarted) {
        pollfd fds[16];
        const unsigned long count = std::min<unsigned long>(args[1], 16);
        if (count > 0 && ReadOwnMemory(args[0], fds, count * sizeof(pollfd)))
            for (unsigned long i = 0; i < count; ++i)
                sockets.insert(fds[i].fd);
    } else if (number == SYS_select || number == SYS_pselect6) {
        const int count = static_cast<int>(std::min<unsigned long>(args[0], FD_SETSIZE));
        for (int set = 1; set <= 3; ++set) {
            fd_set fds;
            if (!args[set] || !ReadOwnMemory(args[set], &fds, sizeof fds))
                continue;
            for (int fd = 0; fd < count; ++fd)
                if (FD_ISSET(fd, &fds))
                    sockets.insert(fd);
        }
    }
    return sockets;
}

// The TCP state of a stream socket, or -1.
int TcpState(int socket)
{
    int type = 0;
    socklen_t length = sizeof type;
    if (getsockopt(socket, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM)
        return -1;
    tcp_info info{};
    length = sizeof info;
    return getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 ? info.tcpi_state : -1;
}

// A TCP connection being made, or made and waiting for its TLS handshake.
bool BeingOpened(int socket)
{
    const int state = TcpState(socket);
    return state == TCP_SYN_SENT || state == TCP_ESTABLISHED;
}

}  // namespace

int TakeConnectingSocket(pid_t thread)
{
    // Its sleeps counted first: the same count after the copy means that the
    // wait seen in between, with the descriptors read from its stack, is the
    // one the thread was in, without a break, while the copy was made.
    const long sleeps = Sleeps(thread);
    const std::string line = BlockedCall(thread);
    const std::set<int> sockets = WaitedOn(line);
    if (sleeps < 0 || sockets.size() != 1)
        return -1;
    if (BeforeSocketCopy())
        BeforeSocketCopy()();
    const int copy = ::fcntl(*sockets.begin(), F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return -1;
    if (BlockedCall(thread) != line || Sleeps(thread) != sleeps || !BeingOpened(copy)) {
        ::close(copy);
        return -1;
    }
    return copy;
}

bool StillConnecting(int socket)
{
    return TcpState(socket) == TCP_SYN_SENT;
}

namespace Testing {

void SetBeforeSocketCopy(std::function<void()> step)
{
    BeforeSocketCopy() = std::move(step);
}

}  // namespace Testing

}  // namespace Remote
}  // namespace Vaultra
