#include "database/remote/common/CallsInFlight.h"

#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <set>

#include "database/remote/common/ConnectingSocket.h"

namespace Vaultra {
namespace Remote {

namespace {

// Guards every call's record; held only for a few system calls.
std::mutex& Mutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::set<CallInFlight*>& Calls()
{
    static auto* calls = new std::set<CallInFlight*>;
    return *calls;
}

thread_local CallInFlight* innermost = nullptr;

}  // namespace

CallInFlight::CallInFlight() : outer_(innermost), thread_(static_cast<pid_t>(::syscall(SYS_gettid)))
{
    std::lock_guard<std::mutex> lock(Mutex());
    cancelled_ = outer_ && outer_->cancelled_;
    Calls().insert(this);
    innermost = this;
}

CallInFlight::~CallInFlight()
{
    std::lock_guard<std::mutex> lock(Mutex());
    Calls().erase(this);
    innermost = outer_;
}

void CallInFlight::GoesThrough(int number)
{
    CallInFlight* call = innermost;
    if (!call || number < 0)
        return;
    Socket socket;
    socket.number = number;
    socket.localLength = sizeof socket.local;
    socket.peerLength = sizeof socket.peer;
    if (getsockname(number, reinterpret_cast<sockaddr*>(&socket.local), &socket.localLength) != 0 ||
        getpeername(number, reinterpret_cast<sockaddr*>(&socket.peer), &socket.peerLength) != 0)
        socket.localLength = socket.peerLength = 0;
    std::lock_guard<std::mutex> lock(Mutex());
    call->socket_ = socket;
    if (call->cancelled_)
        ::shutdown(number, SHUT_RDWR);
}

void CallInFlight::Closing(int number)
{
    std::lock_guard<std::mutex> lock(Mutex());
    for (CallInFlight* call = innermost; call; call = call->outer_) {
        if (call->socket_.number == number)
            call->socket_ = Socket();
    }
}

bool CallInFlight::Cancelled()
{
    std::lock_guard<std::mutex> lock(Mutex());
    return innermost && innermost->cancelled_;
}

void CallInFlight::CancelAll()
{
    std::lock_guard<std::mutex> lock(Mutex());
    for (CallInFlight* call : Calls()) {
        call->cancelled_ = true;
        if (call->socket_.number >= 0) {
            if (SameEnds(call->socket_))
                ::shutdown(call->socket_.number, SHUT_RDWR);
            continue;
        }
        // Its thread cannot end the call meanwhile (its end takes the lock
        // held here), so what the thread is blocked in belongs to this call.
        const int connecting = ConnectingSocketOf(call->thread_);
        if (connecting >= 0)
            ::shutdown(connecting, SHUT_RDWR);
    }
}

// A socket whose owner cannot say when it closes it (the ORB) is shut only
// while its number still names the same connection.
bool CallInFlight::SameEnds(const Socket& socket)
{
    if (socket.localLength == 0)
        return false;
    Socket now;
    now.localLength = sizeof now.local;
    now.peerLength = sizeof now.peer;
    return getsockname(socket.number, reinterpret_cast<sockaddr*>(&now.local), &now.localLength) == 0 &&
           getpeername(socket.number, reinterpret_cast<sockaddr*>(&now.peer), &now.peerLength) == 0 &&
           now.localLength == socket.localLength && now.peerLength == socket.peerLength &&
           std::memcmp(&now.local, &socket.local, now.localLength) == 0 &&
           std::memcmp(&now.peer, &socket.peer, now.peerLength) == 0;
}

}  // namespace Remote
}  // namespace Vaultra
