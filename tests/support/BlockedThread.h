#pragma once
// Waiting until another thread is blocked on a lock, instead of sleeping and
// hoping that it got that far: Linux shows in /proc the system call a thread
// is blocked in, and a thread that waits for a mutex held elsewhere sits in
// futex().

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

namespace TestSupport {

// The calling thread's id, as /proc names it.
inline pid_t CurrentThreadId()
{
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

// Whether thread `tid` of this process is blocked in the system call
// `call` (a SYS_ number) now.
inline bool BlockedIn(pid_t tid, long call)
{
    std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    return static_cast<bool>(file >> number) && number == call;
}

// Waits until `finished` is set, or until the thread whose id `tid` receives
// (0 until it starts) is blocked in the system call `call` (futex(), a lock
// of this process, unless told otherwise); false when neither happens within
// a minute.
inline bool WaitUntilFinishedOrBlocked(const std::atomic<bool>& finished, const std::atomic<pid_t>& tid,
                                       long call = SYS_futex)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
        if (finished || (tid != 0 && BlockedIn(tid, call)))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Whether `call`, made on another thread, returns within a minute. When it
// does not, `unblock` runs here (it gives back what the other thread waits
// for) before that thread is waited for.
template <class Call, class Unblock>
bool OtherThreadGetsThrough(Call&& call, Unblock&& unblock)
{
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;
    std::thread other([&] {
        call();
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        returned.notify_all();
    });
    bool through = false;
    {
        std::unique_lock<std::mutex> lock(mutex);
        through = returned.wait_for(lock, std::chrono::minutes(1), [&] { return done; });
    }
    if (!through)
        unblock();
    other.join();
    return through;
}

// A call made on a thread of its own, watched from the test's thread: whether
// it blocks, and whether it returns once something lets it go.
class WatchedCall {
public:
    template <class Call>
    explicit WatchedCall(Call call)
        : thread_([this, call] {
              tid_ = CurrentThreadId();
              call();
              std::lock_guard<std::mutex> lock(mutex_);
              returned_ = true;
              ended_.notify_all();
          })
    {
    }
    ~WatchedCall()
    {
        if (thread_.joinable())
            thread_.join();
    }
    WatchedCall(const WatchedCall&) = delete;
    WatchedCall& operator=(const WatchedCall&) = delete;

    // Whether it has returned, or is blocked in the system call `call`,
    // within a minute.
    bool Settles(long call = SYS_futex) { return WaitUntilFinishedOrBlocked(returned_, tid_, call); }
    bool Returned() const { return returned_; }
    // Whether it returns within a minute; `letGo` runs afterwards in any case
    // (so that a call still blocked can end) before the thread is waited for.
    template <class LetGo>
    bool Returns(LetGo&& letGo)
    {
        bool through = false;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            through = ended_.wait_for(lock, std::chrono::minutes(1), [this] { return bool(returned_); });
        }
        letGo();
        thread_.join();
        return through;
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    std::atomic<bool> returned_{false};
    std::atomic<pid_t> tid_{0};
    std::thread thread_;
};

}  // namespace TestSupport
