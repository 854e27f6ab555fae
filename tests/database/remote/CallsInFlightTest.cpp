// The reach of a cancel inside this process, with real sockets and no
// service: what a thread waits on to be connected, which calls are writes,
// and what a cancel shuts when.

#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <thread>

#include "database/remote/common/CallsInFlight.h"
#include "database/remote/common/ConnectingSocket.h"
#include "tests/database/remote/CancelledCall.h"
#include "tests/database/remote/ProcessStop.h"
#include "tests/support/BlockedThread.h"
#include "tests/support/FullBacklog.h"
#include "tests/support/LoopbackListener.h"

namespace {

using Vaultra::Remote::CallInFlight;
using Vaultra::Remote::CallKind;
using Vaultra::Remote::TakeConnectingSocket;

sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

// A socket connecting to `port`: under way for good when the port drops
// connection attempts.
int ConnectTo(int port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port);
    ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    return socket;
}

// A socket connected to `port`, where a listener takes it.
int ConnectedTo(int port)
{
    const int socket = ConnectTo(port);
    pollfd connected{socket, POLLOUT, 0};
    ::poll(&connected, 1, 60000);
    return socket;
}

ino_t Inode(int descriptor)
{
    struct stat status {};
    return fstat(descriptor, &status) == 0 ? status.st_ino : 0;
}

// Whether the other end of `socket` still takes data: a socket a cancel shut
// does not.
bool StillOpen(int socket)
{
    return ::send(socket, "x", 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1;
}

// A thread of its own that waits in `wait` until `end` lets it go.
struct Waiting {
    std::atomic<pid_t> thread{0};
    TestSupport::WatchedCall call;
    explicit Waiting(const std::function<void()>& wait)
        : call([this, wait] {
              thread = TestSupport::CurrentThreadId();
              wait();
          })
    {
    }
};

// The connect a thread waits on is found, as a copy of the same socket,
// only where the thread waits on nothing but that connect; a restarted poll
// (the process was stopped and continued) is one.
TEST(ConnectingSocket, OnlyAWaitOnOneConnectIsFound)
{
    TestSupport::FullBacklog dropping;
    struct Case {
        const char* name;
        long call;  // what the thread is blocked in
        std::function<void(int connecting, int other, int pipe)> wait;
        bool restarted;
        bool found;
    };
    const auto pollOne = [](int connecting, int, int) {
        pollfd wait{connecting, POLLOUT, 0};
        ::poll(&wait, 1, -1);
    };
    const Case cases[] = {
        {"poll", SYS_poll, pollOne, false, true},
        {"poll restarted by a stop", SYS_restart_syscall, pollOne, true, true},
        {"select", SYS_pselect6,
         [](int connecting, int, int) {
             fd_set writable;
             FD_ZERO(&writable);
             FD_SET(connecting, &writable);
             ::select(connecting + 1, nullptr, &writable, nullptr, nullptr);
         },
         false, true},
        {"poll on two connects", SYS_poll,
         [](int connecting, int other, int) {
             pollfd waits[2] = {{connecting, POLLOUT, 0}, {other, POLLOUT, 0}};
             ::poll(waits, 2, -1);
         },
         false, false},
        {"poll on a pipe", SYS_poll,
         [](int, int, int pipe) {
             pollfd wait{pipe, POLLIN, 0};
             ::poll(&wait, 1, -1);
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int connecting = ConnectTo(dropping.Port());
        const int other = ConnectTo(dropping.Port());
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        Waiting waiting([&] { c.wait(connecting, other, pipe[0]); });
        ASSERT_TRUE(waiting.call.Settles(c.restarted ? SYS_poll : c.call));
        if (c.restarted) {
            ASSERT_TRUE(TestSupport::StopAndContinueThisProcess());
            ASSERT_TRUE(waiting.call.Settles(c.call));
        }
        const int copy = TakeConnectingSocket(waiting.thread);
        EXPECT_EQ(copy >= 0, c.found);
        if (copy >= 0) {
            EXPECT_EQ(Inode(copy), Inode(connecting));
            ::close(copy);
        }
        ::shutdown(connecting, SHUT_RDWR);
        ::shutdown(other, SHUT_RDWR);
        EXPECT_EQ(::write(pipe[1], "x", 1), 1);
        EXPECT_TRUE(waiting.call.Returns([] {}));
        for (int descriptor : {connecting, other, pipe[0], pipe[1]})
            ::close(descriptor);
    }
}

// The number a thread polls on changes hands between the look at its wait
// and the copy: the socket is closed, another connection takes its number,
// and the thread, woken, polls again on that number, from the same place
// with the same arguments, so that its wait looks the same as before. The
// copy would be of the other connection: nothing is taken.
TEST(ConnectingSocket, AWaitLeftAndMadeAgainOnAReusedNumberIsNotTaken)
{
    TestSupport::FullBacklog dropping;
    struct sigaction wake {};
    wake.sa_handler = [](int) {};
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGUSR2, &wake, &before), 0);

    const int number = ConnectTo(dropping.Port());
    std::atomic<bool> end{false};
    std::atomic<int> woken{0};
    std::atomic<pthread_t> pollingThread{};
    Waiting waiting([&] {
        pollingThread = ::pthread_self();
        pollfd wait{number, POLLIN, 0};
        while (::poll(&wait, 1, -1) < 0 && errno == EINTR && !end)
            ++woken;
    });
    ASSERT_TRUE(waiting.call.Settles(SYS_poll));
    bool replaced = false;
    Vaultra::Remote::Testing::SetBeforeSocketCopy([&] {
        ::close(number);
        const int other = ConnectTo(dropping.Port());
        replaced = ::dup2(other, number) == number;
        if (other != number)
            ::close(other);
        // Woken, the thread finds nothing to read and polls again.
        ::pthread_kill(pollingThread, SIGUSR2);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while ((woken == 0 || !TestSupport::BlockedIn(waiting.thread, SYS_poll)) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    const int copy = TakeConnectingSocket(waiting.thread);
    Vaultra::Remote::Testing::SetBeforeSocketCopy(nullptr);
    EXPECT_TRUE(replaced);
    EXPECT_EQ(woken.load(), 1);
    EXPECT_EQ(copy, -1);
    if (copy >= 0)
        ::close(copy);

    end = true;
    ::pthread_kill(pollingThread, SIGUSR2);
    EXPECT_TRUE(waiting.call.Returns([&] { ::shutdown(number, SHUT_RDWR); }));
    ::close(number);
    ::sigaction(SIGUSR2, &before, nullptr);
}

TEST(ConnectingSocket, AThreadWaitingForALockWaitsOnNoConnect)
{
    std::mutex mutex;
    std::condition_variable letGo;
    bool go = false;
    Waiting waiting([&] {
        std::unique_lock<std::mutex> lock(mutex);
        letGo.wait(lock, [&] { return go; });
    });
    ASSERT_TRUE(waiting.call.Settles(SYS_futex));
    EXPECT_EQ(TakeConnectingSocket(waiting.thread), -1);
    {
        std::lock_guard<std::mutex> lock(mutex);
        go = true;
        letGo.notify_all();
    }
    EXPECT_TRUE(waiting.call.Returns([] {}));
}

// The operations of both remote interfaces that may change what the
// service stores.
TEST(CallsInFlight, WritesAreTheOperationsThatChangeTheService)
{
    for (const char* write :
         {"AddDevice", "EditDevice", "RemoveDevice", "ClearDevices", "AddIntTagList", "SetFramePtr", "SetSessionID",
          "ClearTable", "StartTransaction", "CommitTransaction", "RollbackTransaction", "Replicate"})
        EXPECT_TRUE(Vaultra::Remote::ChangesTheService(write)) << write;
    for (const char* read : {"GetDevice", "GetIntTagList", "GetFramePtr", "GetRowCount", "TableDataExist",
                             "GetDataTimeRange", "resolve", "_is_a", ""})
        EXPECT_FALSE(Vaultra::Remote::ChangesTheService(read)) << read;
    EXPECT_FALSE(Vaultra::Remote::ChangesTheService(nullptr));
}

// A cancel shuts a read's connection at once, and a write's only once its
// time for a reply is over; a call cancelled already connects nothing more,
// a call begun inside it is cancelled from its start, and a pause ends at
// the cancel.
TEST(CallsInFlight, ACancelCutsAReadAtOnceAndAWriteAfterItsTime)
{
    TestSupport::WriteGraceFor grace(std::chrono::minutes(10));
    int port = 0;
    const int listener = TestSupport::ListenOnLoopback(16, port);
    ASSERT_GE(listener, 0);
    for (const CallKind kind : {CallKind::Read, CallKind::Write}) {
        SCOPED_TRACE(kind == CallKind::Read ? "read" : "write");
        const int socket = ConnectedTo(port);
        const int accepted = ::accept(listener, nullptr, nullptr);
        ASSERT_GE(accepted, 0);
        CallInFlight call(kind);
        CallInFlight::GoesThrough(socket);
        ASSERT_TRUE(StillOpen(socket));
        Vaultra::CancelRemoteOperations();
        EXPECT_TRUE(CallInFlight::Cancelled());
        EXPECT_EQ(StillOpen(socket), kind == CallKind::Write);
        const int another = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_FALSE(CallInFlight::Connecting(another)) << "a cancelled call connects";
        ::close(another);
        {
            CallInFlight inner;
            EXPECT_TRUE(CallInFlight::Cancelled()) << "begun inside a cancelled call";
        }
        EXPECT_FALSE(CallInFlight::Pause(std::chrono::minutes(10)));
        CallInFlight::Closing(socket);
        ::close(socket);
        ::close(accepted);
    }
    ::close(listener);
    CallInFlight later;
    EXPECT_FALSE(CallInFlight::Cancelled()) << "a call after the cancel";
}

// The connection a call went through, closed by its runtime without a word
// and its number given to another connection: a cancel does not shut that
// one.
TEST(CallsInFlight, ACancelShutsNoConnectionThatTookTheNumberOfACallsOwn)
{
    int port = 0;
    const int listener = TestSupport::ListenOnLoopback(16, port);
    ASSERT_GE(listener, 0);
    const int socket = ConnectedTo(port);
    const int first = ::accept(listener, nullptr, nullptr);
    CallInFlight call;
    CallInFlight::GoesThrough(socket);
    const int other = ConnectedTo(port);
    const int second = ::accept(listener, nullptr, nullptr);
    ASSERT_EQ(::dup2(other, socket), socket);
    Vaultra::CancelRemoteOperations();
    EXPECT_TRUE(StillOpen(socket));
    for (int descriptor : {socket, other, first, second, listener})
        ::close(descriptor);
}

}  // namespace
