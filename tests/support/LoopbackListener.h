#pragma once
// A listening TCP socket on 127.0.0.1 at a port the kernel picks, for the
// test peers that play servers.

namespace TestSupport {

// The listening socket, with its port in `port`; -1 when it cannot listen.
int ListenOnLoopback(int backlog, int& port);

}  // namespace TestSupport
