#pragma once
// The remote calls under way in this process, so that a cancel from any
// thread (the end of a program) reaches them: the connection each call goes
// through is shut, and a call waiting for a silent service fails at once, as
// one whose reply was lost; so does one whose connect is still under way
// (ConnectingSocket.h). Only the calls under way at the cancel are reached; a
// later call goes out as usual.

#include <sys/socket.h>
#include <sys/types.h>

namespace Vaultra {
namespace Remote {

// One call, on its own thread, from before its request until its end. Calls
// on one thread may nest (a rollback still owed goes before a call, a
// transaction's start or commit holds its rollback): a call begun inside one
// that was cancelled is cancelled from its start.
class CallInFlight {
public:
    CallInFlight();
    ~CallInFlight();
    CallInFlight(const CallInFlight&) = delete;
    CallInFlight& operator=(const CallInFlight&) = delete;

    // On the call's thread: the connected socket that the innermost call goes
    // through from now on. Shut at once when that call was cancelled already
    // (the cancel came while it connected).
    static void GoesThrough(int socket);
    // On the call's thread, before the socket is closed: it is never shut
    // after that, whatever gets its number next.
    static void Closing(int socket);
    // On the call's thread: whether the innermost call was cancelled.
    static bool Cancelled();

    // Every call under way: marked cancelled, its socket shut, or the one
    // its thread waits on to be connected.
    static void CancelAll();

private:
    // A socket with the two ends it had when the call took it: a number that
    // was closed meanwhile and given to another connection is not shut.
    struct Socket {
        int number = -1;
        sockaddr_storage local{};
        sockaddr_storage peer{};
        socklen_t localLength = 0;
        socklen_t peerLength = 0;
    };
    static bool SameEnds(const Socket& socket);

    CallInFlight* outer_;
    pid_t thread_;
    bool cancelled_ = false;
    Socket socket_;
};

}  // namespace Remote
}  // namespace Vaultra
