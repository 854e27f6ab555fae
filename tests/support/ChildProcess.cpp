#include "tests/support/ChildProcess.h"

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/pidfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace TestSupport {

unsigned FreePort()
{
    // Below the range the kernel hands out as source ports: the tests running
    // beside this one make connections all the time, and one of them could
    // take a port from that range before the server binds it.
    int low = 32768;
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    if (!(range >> low) || low <= 11024)
        low = 32768;
    static std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> pick(10000, low - 1);
    for (int tries = 0; tries < 1000; ++tries) {
        const int port = pick(random);
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool free = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        if (free)
            return static_cast<unsigned>(port);
    }
    throw std::runtime_error("no free port");
}

void WaitUntilStarted(const std::function<bool()>& ready, const std::string& what)
{
    // A server of another program tells of its start only by answering, so
    // it is asked again until it does.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= deadline)
            throw std::runtime_error(what + " did not start");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

ChildProcess::~ChildProcess()
{
    Kill();
}

void ChildProcess::Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment)
{
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const auto& entry : environment)
        env.push_back(const_cast<char*>(entry.c_str()));
    for (char** entry = environ; *entry; ++entry)
        env.push_back(*entry);
    env.push_back(nullptr);
    if (posix_spawnp(&pid_, args[0], nullptr, nullptr, args.data(), env.data()) != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + argv[0]);
    }
}

void ChildProcess::Kill()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

namespace {

// A descriptor that is ready once `pid` ended, or -1.
int EndOf(pid_t pid)
{
    return pid > 0 ? pidfd_open(pid, 0) : -1;
}

// Milliseconds left until `deadline`, for poll.
int Left(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

}  // namespace

bool ChildProcess::AwaitEnd(int& status, std::chrono::milliseconds guard)
{
    const int ended = EndOf(pid_);
    if (ended < 0)
        return false;
    pollfd waiting{ended, POLLIN, 0};
    const bool reaped = poll(&waiting, 1, int(guard.count())) == 1 && waitpid(pid_, &status, 0) == pid_;
    close(ended);
    if (reaped)
        pid_ = -1;
    return reaped;
}

bool ChildProcess::AwaitFile(const std::string& path, std::chrono::milliseconds guard)
{
    const auto deadline = std::chrono::steady_clock::now() + guard;
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    const int changes = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    const int ended = EndOf(pid_);
    // Watched before the first look, so that no change falls between.
    if (changes >= 0)
        inotify_add_watch(changes, folder.empty() ? "." : folder.c_str(), IN_CREATE | IN_MOVED_TO);
    struct stat file {};
    bool there = false;
    for (;;) {
        there = stat(path.c_str(), &file) == 0;
        pollfd waiting[] = {{changes, POLLIN, 0}, {ended, POLLIN, 0}};
        if (there || changes < 0 || ended < 0 || poll(waiting, 2, Left(deadline)) <= 0)
            break;
        if (waiting[1].revents) {
            there = stat(path.c_str(), &file) == 0;
            break;
        }
        char events[4096];
        while (read(changes, events, sizeof events) > 0) {
        }
    }
    if (changes >= 0)
        close(changes);
    if (ended >= 0)
        close(ended);
    return there;
}

void ChildProcess::Pause(bool paused)
{
    if (pid_ > 0)
        kill(pid_, paused ? SIGSTOP : SIGCONT);
}

}  // namespace TestSupport
