#pragma once
// The remote calls under way in this process, so that a cancel from any
// thread (the end of a program) reaches them. A cancelled call is cut: the
// sockets it goes through, or waits on to be connected, are shut, and it
// fails as a call whose reply was lost. It makes no new connection, and
// sends nothing more where the runtime lets it be stopped between pieces.
//
// A call that may change something at the service (a write) and that has
// connected is cut only once it has been given its reply for a while
// (WriteGrace): a write whose request had gone out could otherwise still be
// carried out there later, outside what its caller does next, or inside
// it. Any other call is cut at once, and so is a connect that a cancelled
// call begins: nothing has gone out on it.
//
// Only the calls under way at the cancel are reached; a later call goes out
// as usual. Cancelled calls are looked at again until they end, so that a
// wait they come to after the cancel (a connect begun just then, or again
// inside the same call) ends too.

#include <sys/socket.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <functional>

namespace Vaultra {
namespace Remote {

// Whether the service's operation `name` may change what it stores; the
// names are those of both remote interfaces.
bool ChangesTheService(const char* name);

enum class CallKind { Read, Write };

// One call, on its own thread, from before its request until its end. Calls
// on one thread may nest (a rollback still owed goes before a call, a
// transaction's start or commit holds its rollback): a call begun inside one
// that was cancelled is cancelled from its start, and only the innermost
// call of a thread is cut.
class CallInFlight {
public:
    explicit CallInFlight(CallKind kind = CallKind::Read);
    ~CallInFlight();
    CallInFlight(const CallInFlight&) = delete;
    CallInFlight& operator=(const CallInFlight&) = delete;

    // On the call's thread: the innermost call turns out to be a write.
    static void Writes();
    // On the call's thread: a socket this project has made for the
    // innermost call and connects now, or whose handshake is under way; its
    // maker says when it closes it (Closing). False when the call was
    // cancelled already: it is not to be connected.
    static bool Connecting(int socket);
    // On the call's thread: the connected socket that the innermost call
    // goes through from now on (its request may be on its way). Shut at once
    // when the call is to be cut already.
    static void GoesThrough(int socket);
    // On the call's thread, before the socket is closed: it is never shut
    // after that, whatever gets its number next.
    static void Closing(int socket);
    // On the call's thread: whether the innermost call was cancelled.
    static bool Cancelled();
    // On the call's thread: waits `pause` unless the innermost call is
    // cancelled meanwhile; false when it is.
    static bool Pause(std::chrono::milliseconds pause);
    // On the call's thread: a descriptor that is readable once the innermost
    // call is cancelled, for a wait of the project's own to watch; -1 when
    // no call is under way. The call closes it at its end.
    static int CancelSignal();
    // On the call's thread: waits until `ready` answers true, or until the
    // innermost call is cancelled (false then; outside a call, or when not
    // `cancellable`, only `ready` ends it). `ready` is asked with the calls'
    // lock held, at once and after each Change, so that what it looks at
    // changes only through Change.
    static bool WaitUntil(const std::function<bool()>& ready, bool cancellable = true);
    // From any thread: makes `change` with the calls' lock held, and has the
    // waits above look again.
    static void Change(const std::function<void()>& change);

    // Every call under way is cancelled, and cut as said above.
    static void CancelAll();

    // How long a write whose request may have gone out is given its reply.
    static std::chrono::milliseconds WriteGrace();
    // Tests give it another.
    static void SetWriteGrace(std::chrono::milliseconds grace);

private:
    using Clock = std::chrono::steady_clock;

    // A socket with the two ends it had when the call took it: a number that
    // was closed meanwhile and given to another connection is not shut. One
    // this project made has no ends to go by, and needs none: its maker says
    // when it closes it.
    struct Socket {
        int number = -1;
        bool made = false;
        sockaddr_storage local{};
        sockaddr_storage peer{};
        socklen_t localLength = 0;
        socklen_t peerLength = 0;
    };
    static void Shut(const Socket& socket);
    static bool SameEnds(int descriptor, const Socket& socket);
    // With the calls' lock held.
    static void Cancel(CallInFlight* call, Clock::time_point now);
    static void Cut(CallInFlight* call);
    // A connect that a cancelled call begins is cut at once, before its
    // time to be cut has come: nothing has gone out on it.
    static void CutConnect(CallInFlight* call);
    static void CutWhatIsDue();
    static void Watch();

    CallInFlight* outer_;
    CallInFlight* inner_ = nullptr;
    pid_t thread_;
    CallKind kind_;
    std::atomic<bool> cancelled_{false};
    // Set once it has had a connection: its request may be on its way.
    bool sending_ = false;
    Clock::time_point cutAt_{};
    Socket socket_;
    int cancelSignal_ = -1;
};

}  // namespace Remote
}  // namespace Vaultra
