#include "tests/database/remote/corba/CorbaServers.h"
#include "tests/support/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <thread>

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

}  // namespace

NamingService::NamingService(const std::string& folder) : port_(FreePort())
{
    const std::string port = std::to_string(port_);
    process_.Start({"omniNames", "-start", port, "-always", "-datadir", folder, "-errlog", folder + "/names.log",
                    "-ORBendPoint", "giop:tcp:127.0.0.1:" + port});
    TestSupport::WaitUntilStarted([this] { return Answers(port_); }, "omniNames");
}

Servant::Servant(const std::string& folder, unsigned namingPort)
    : folder_(folder), namingPort_(namingPort), port_(FreePort())
{
}

void Servant::Start(const std::vector<std::string>& environment)
{
    const std::string ready = folder_ + "/ready";
    unlink(ready.c_str());
    // The servant's own Vaultra.log, apart from the test's.
    std::vector<std::string> env = environment;
    env.push_back("XDG_DATA_HOME=" + folder_);
    process_.Start({NORVATH_CORBA_SERVANT, "127.0.0.1:" + std::to_string(namingPort_), std::to_string(port_),
                    folder_ + "/service.fdb", folder_ + "/calls.log", ready},
                   env);
    TestSupport::WaitUntilStarted([&] { return access(ready.c_str(), F_OK) == 0; }, "the test servant");
}

void Servant::Move()
{
    process_.Kill();
    port_ = FreePort();
    Start();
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
