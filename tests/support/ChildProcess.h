#pragma once
// The servers that a test starts itself: child processes on free ports of
// 127.0.0.1, killed with the test.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace TestSupport {

// A port of 127.0.0.1 nothing is bound to now, for a server to bind.
unsigned FreePort();

// Waits up to a minute (a guard against a hang, not a bound on a busy
// machine's start) for `ready`; throws, naming `what`, when it never is.
void WaitUntilStarted(const std::function<bool()>& ready, const std::string& what);

// A child process, killed and reaped when the object goes.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // `environment` entries ("NAME=value") are added to the test's own.
    void Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});
    void Kill();
    // Stops the process without ending it (SIGSTOP), or lets it go on.
    void Pause(bool paused);
    // -1 before Start and once it was reaped.
    pid_t Pid() const { return pid_; }
    // Waits for its end, and reaps it and gives its wait status; false when
    // `guard` (against a hang) passed first.
    bool AwaitEnd(int& status, std::chrono::milliseconds guard);
    // Waits until the file `path` is there (true), or the process ended, or
    // `guard` (against a hang) passed (false). Woken by the folder's changes.
    bool AwaitFile(const std::string& path, std::chrono::milliseconds guard);

private:
    pid_t pid_ = -1;
};

}  // namespace TestSupport
