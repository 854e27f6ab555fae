#pragma once
// A write to a connection that a cancel (or the peer) has shut fails with
// EPIPE and raises SIGPIPE, which ends the process unless it is ignored. The
// SOAP runtime's own writes pass MSG_NOSIGNAL; a TLS connection is written by
// the TLS library with write(), which cannot be told so. While a SigpipeHeld
// lives, SIGPIPE is held back on its thread (the kernel sends it to the
// writing thread), and one raised meanwhile is taken away before the signal
// is let through again: the write just fails. The process's disposition of
// the signal is left as the program set it.

namespace Vaultra {
namespace Remote {

class SigpipeHeld {
public:
    SigpipeHeld();
    ~SigpipeHeld();
    SigpipeHeld(const SigpipeHeld&) = delete;
    SigpipeHeld& operator=(const SigpipeHeld&) = delete;

private:
    bool heldBefore_ = false;     // by an outer hold, or by the thread's owner
    bool pendingBefore_ = false;  // not ours to take away
};

}  // namespace Remote
}  // namespace Vaultra
