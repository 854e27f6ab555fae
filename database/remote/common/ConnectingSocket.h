#pragma once
// The connect of a remote call is made by a runtime that keeps its socket to
// itself until it is connected (the ORB; the web service runtime with its TLS
// handshake), and a host that drops connection attempts, or a service that
// never answers the handshake, leaves it waiting in poll() or select() on
// that socket. Linux shows what a thread of this process is blocked
// in, with the system call's arguments: the socket it polls or selects can
// be found and shut, which ends the connect or handshake at once.

#include <sys/types.h>

namespace Vaultra {
namespace Remote {

// The TCP socket that thread `thread` of this process waits on while it
// opens it (blocked in poll() or select() on that one socket, its connect or
// TLS handshake under way), or -1. Asked only for a call that has no socket
// of its own yet, which is all the thread can be waiting for then.
int ConnectingSocketOf(pid_t thread);

}  // namespace Remote
}  // namespace Vaultra
