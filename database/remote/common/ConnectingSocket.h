#pragma once
// The connect of a remote call may be made by a runtime that keeps its socket
// to itself until it is connected (the ORB; the web service runtime's https
// connect), and a host that drops connection attempts leaves it waiting in
// poll() or select() on that socket. Linux shows what a thread of this
// process is blocked in, with the system call's arguments: the socket it
// polls or selects can be found and shut, which ends the connect at once.
//
// The number is only a number: the thread may leave its wait, close the
// socket, and another thread's new connection may take the number, between
// the look and the shut. So the socket is taken as a copy, and the copy
// counts only when the thread was blocked in that same wait, without a
// moment awake, from before the copy was made until after.

#include <sys/types.h>

#include <functional>

namespace Vaultra {
namespace Remote {

// A copy (the caller closes it) of the TCP socket that thread `thread` of
// this process waits on while it is connected or its TLS handshake is under
// way (blocked in poll() or select() on that one socket, also once a stop
// and continue of the process has made the poll a restarted one), or -1.
int TakeConnectingSocket(pid_t thread);

// Whether `socket` is still being connected: nothing has gone out on it yet.
bool StillConnecting(int socket);

namespace Testing {

// For tests only: `step` runs in TakeConnectingSocket between the look at
// the thread's wait and the copy of its socket (an empty one: nothing), so
// that a test can make the number change hands there. The program never
// sets it.
void SetBeforeSocketCopy(std::function<void()> step);

}  // namespace Testing

}  // namespace Remote
}  // namespace Vaultra
