#include "tests/database/remote/corba/CorbaServers.h"
#include "tests/support/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace CorbaTest {

namespace {

bool Answers(unsigned port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

template <class Ready>
void WaitFor(Ready&& ready, const char* what)
{
    // A minute: a guard against a hang, not a bound on a busy machine's start.
    for (int tries = 0; tries < 600; ++tries) {
        if (ready())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    throw std::runtime_error(std::string(what) + " did not start");
}

}  // namespace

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

void ChildProcess::Pause(bool paused)
{
    if (pid_ > 0)
        kill(pid_, paused ? SIGSTOP : SIGCONT);
}

NamingService::NamingService(const std::string& folder) : port_(FreePort())
{
    const std::string port = std::to_string(port_);
    process_.Start({"omniNames", "-start", port, "-always", "-datadir", folder, "-errlog", folder + "/names.log",
                    "-ORBendPoint", "giop:tcp:127.0.0.1:" + port});
    WaitFor([this] { return Answers(port_); }, "omniNames");
}

Servant::Servant(const std::string& folder, unsigned namingPort)
    : folder_(folder), namingPort_(namingPort), port_(FreePort())
{
}

void Servant::Start()
{
    const std::string ready = folder_ + "/ready";
    unlink(ready.c_str());
    process_.Start({NORVATH_CORBA_SERVANT, "127.0.0.1:" + std::to_string(namingPort_), std::to_string(port_),
                    folder_ + "/service.fdb", folder_ + "/calls.log", ready},
                   // The servant's own Vaultra.log, apart from the test's.
                   {"XDG_DATA_HOME=" + folder_});
    WaitFor([&] { return access(ready.c_str(), F_OK) == 0; }, "the test servant");
}

void Servant::Kill()
{
    process_.Kill();
}

std::vector<std::string> Servant::Calls() const
{
    return CallLines(folder_ + "/calls.log");
}

SilentListener::SilentListener()
{
    int port = 0;
    listener_ = TestSupport::ListenOnLoopback(16, port);
    if (listener_ < 0)
        throw std::runtime_error("silent listener: cannot listen on loopback");
    port_ = unsigned(port);
    thread_ = std::thread([this] { Accept(); });
}

SilentListener::~SilentListener()
{
    Close();
}

void SilentListener::Accept()
{
    for (;;) {
        pollfd waiting{listener_, POLLIN, 0};
        int ready = poll(&waiting, 1, 50);
        std::lock_guard<std::mutex> lock(mutex_);
        if (closing_)
            return;
        if (ready <= 0)
            continue;
        int socket = accept(listener_, nullptr, nullptr);
        if (socket >= 0) {
            accepted_.push_back(socket);
            connected_.notify_all();
        }
    }
}

void SilentListener::WaitForConnection()
{
    std::unique_lock<std::mutex> lock(mutex_);
    connected_.wait(lock, [this] { return !accepted_.empty(); });
}

void SilentListener::Close()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (closing_)
            return;
        closing_ = true;
    }
    thread_.join();
    close(listener_);
    for (int socket : accepted_)
        close(socket);
}

std::vector<std::string> CallLines(const std::string& callLog)
{
    std::vector<std::string> lines;
    std::ifstream file(callLog);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace CorbaTest
