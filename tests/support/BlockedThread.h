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

}  // namespace TestSupport
