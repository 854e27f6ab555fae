#include "database/remote/common/CallsInFlight.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "database/remote/common/ConnectingSocket.h"

namespace Vaultra {
namespace Remote {

namespace {

// Guards every call's record; held only for a few system calls. Never
// destroyed: the watch outlives the statics at the process's end.
std::mutex& Mutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

// Told of every cancel: the watch and the calls that pause wake.
std::condition_variable& Cancels()
{
    static auto* changed = new std::condition_variable;
    return *changed;
}

// Told of every cancel and every Change: the calls in WaitUntil look again.
std::condition_variable& Waits()
{
    static auto* changed = new std::condition_variable;
    return *changed;
}

std::set<CallInFlight*>& Calls()
{
    static auto* calls = new std::set<CallInFlight*>;
    return *calls;
}

thread_local CallInFlight* innermost = nullptr;

std::atomic<long long> writeGraceMs{2000};
bool watching = false;

// How soon a cancelled call that still runs is looked at again: what it has
// come to wait on since.
constexpr std::chrono::milliseconds kLookAgain(10);

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

bool ChangesTheService(const char* name)
{
    if (!name)
        return false;
    for (const char* prefix : {"Add", "Edit", "Remove", "Set", "Clear", "Replicate"})
        if (StartsWith(name, prefix))
            return true;
    for (const char* step : {"StartTransaction", "CommitTransaction", "RollbackTransaction"})
        if (std::strcmp(name, step) == 0)
            return true;
    return false;
}

CallInFlight::CallInFlight(CallKind kind)
    : outer_(innermost), thread_(static_cast<pid_t>(::syscall(SYS_gettid))), kind_(kind)
{
    std::lock_guard<std::mutex> lock(Mutex());
    if (outer_) {
        outer_->inner_ = this;
        if (outer_->cancelled_)
            Cancel(this, Clock::time_point::min());
    }
    Calls().insert(this);
    innermost = this;
}

CallInFlight::~CallInFlight()
{
    std::lock_guard<std::mutex> lock(Mutex());
    Calls().erase(this);
    if (outer_)
        outer_->inner_ = nullptr;
    innermost = outer_;
    if (cancelSignal_ >= 0)
        ::close(cancelSignal_);
}

void CallInFlight::Writes()
{
    std::lock_guard<std::mutex> lock(Mutex());
    if (innermost)
        innermost->kind_ = CallKind::Write;
}

bool CallInFlight::Connecting(int number)
{
    CallInFlight* call = innermost;
    if (!call || number < 0)
        return true;
    std::lock_guard<std::mutex> lock(Mutex());
    if (call->cancelled_)
        return false;
    call->socket_ = Socket();
    call->socket_.number = number;
    call->socket_.made = true;
    return true;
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
    // One this project made keeps its maker's word on its closing.
    socket.made = call->socket_.made && call->socket_.number == number;
    call->socket_ = socket;
    call->sending_ = true;
    if (call->cancelled_ && call->cutAt_ <= Clock::now())
        Shut(call->socket_);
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
    const CallInFlight* call = innermost;
    return call && call->cancelled_;
}

bool CallInFlight::Pause(std::chrono::milliseconds pause)
{
    CallInFlight* call = innermost;
    std::unique_lock<std::mutex> lock(Mutex());
    return !Cancels().wait_for(lock, pause, [call] { return call && call->cancelled_; });
}

int CallInFlight::CancelSignal()
{
    CallInFlight* call = innermost;
    if (!call)
        return -1;
    std::lock_guard<std::mutex> lock(Mutex());
    if (call->cancelSignal_ < 0) {
        call->cancelSignal_ = ::eventfd(call->cancelled_ ? 1 : 0, EFD_CLOEXEC | EFD_NONBLOCK);
    }
    return call->cancelSignal_;
}

bool CallInFlight::WaitUntil(const std::function<bool()>& ready, bool cancellable)
{
    const CallInFlight* call = cancellable ? innermost : nullptr;
    std::unique_lock<std::mutex> lock(Mutex());
    for (;;) {
        if (ready())
            return true;
        if (call && call->cancelled_)
            return false;
        Waits().wait(lock);
    }
}

void CallInFlight::Change(const std::function<void()>& change)
{
    {
        std::lock_guard<std::mutex> lock(Mutex());
        change();
    }
    Waits().notify_all();
}

void CallInFlight::CancelAll()
{
    {
        std::lock_guard<std::mutex> lock(Mutex());
        const Clock::time_point now = Clock::now();
        for (CallInFlight* call : Calls())
            Cancel(call, now);
        CutWhatIsDue();
        // What is due now was cut already: without a watch (no thread to be
        // had), only the later cuts are missed.
        if (!watching) {
            try {
                std::thread(&CallInFlight::Watch).detach();
                watching = true;
            } catch (const std::system_error&) {
            }
        }
    }
    Cancels().notify_all();
    Waits().notify_all();
}

std::chrono::milliseconds CallInFlight::WriteGrace()
{
    return std::chrono::milliseconds(writeGraceMs.load());
}

void CallInFlight::SetWriteGrace(std::chrono::milliseconds grace)
{
    writeGraceMs = grace.count();
}

// A later cancel changes nothing for a call cancelled already.
void CallInFlight::Cancel(CallInFlight* call, Clock::time_point now)
{
    if (call->cancelled_)
        return;
    call->cancelled_ = true;
    call->cutAt_ = call->kind_ == CallKind::Write && call->sending_ ? now + WriteGrace() : now;
    if (call->cancelSignal_ >= 0)
        ::eventfd_write(call->cancelSignal_, 1);
}

void CallInFlight::CutWhatIsDue()
{
    const Clock::time_point now = Clock::now();
    for (CallInFlight* call : Calls()) {
        if (!call->cancelled_ || call->inner_)
            continue;
        if (call->cutAt_ <= now)
            Cut(call);
        else
            CutConnect(call);
    }
}

// Its thread cannot end the call meanwhile (its end takes the lock held
// here), so what the thread is blocked in belongs to this call: a connect
// the runtime keeps to itself, also one begun after the cancel, or again
// inside the call (a forward to another address).
void CallInFlight::Cut(CallInFlight* call)
{
    if (call->socket_.number >= 0)
        Shut(call->socket_);
    const int connecting = TakeConnectingSocket(call->thread_);
    if (connecting >= 0) {
        ::shutdown(connecting, SHUT_RDWR);
        ::close(connecting);
    }
}

void CallInFlight::CutConnect(CallInFlight* call)
{
    const int connecting = TakeConnectingSocket(call->thread_);
    if (connecting < 0)
        return;
    if (StillConnecting(connecting))
        ::shutdown(connecting, SHUT_RDWR);
    ::close(connecting);
}

// Cuts the calls whose time has come, and looks again at the cancelled ones
// that still run, until none is left; then waits for the next cancel.
void CallInFlight::Watch()
{
    std::unique_lock<std::mutex> lock(Mutex());
    for (;;) {
        CutWhatIsDue();
        const Clock::time_point now = Clock::now();
        Clock::time_point next = Clock::time_point::max();
        for (const CallInFlight* call : Calls()) {
            if (call->cancelled_)
                next = std::min(next, now + kLookAgain);
        }
        if (next == Clock::time_point::max())
            Cancels().wait(lock);
        else
            Cancels().wait_until(lock, next);
    }
}

void CallInFlight::Shut(const Socket& socket)
{
    if (socket.made) {
        ::shutdown(socket.number, SHUT_RDWR);
        return;
    }
    // A copy holds the connection the number names now, whoever closes the
    // number meanwhile: its ends tell whether it is the call's.
    const int copy = ::fcntl(socket.number, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        if (SameEnds(socket.number, socket))
            ::shutdown(socket.number, SHUT_RDWR);
        return;
    }
    if (SameEnds(copy, socket))
        ::shutdown(copy, SHUT_RDWR);
    ::close(copy);
}

bool CallInFlight::SameEnds(int descriptor, const Socket& socket)
{
    if (socket.localLength == 0)
        return false;
    Socket now;
    now.localLength = sizeof now.local;
    now.peerLength = sizeof now.peer;
    return getsockname(descriptor, reinterpret_cast<sockaddr*>(&now.local), &now.localLength) == 0 &&
           getpeername(descriptor, reinterpret_cast<sockaddr*>(&now.peer), &now.peerLength) == 0 &&
           now.localLength == socket.localLength && now.peerLength == socket.peerLength &&
           std::memcmp(&now.local, &socket.local, now.localLength) == 0 &&
           std::memcmp(&now.peer, &socket.peer, now.peerLength) == 0;
}

}  // namespace Remote
}  // namespace Vaultra
