/*
 * Runs a libmodbus TCP server on a kernel-chosen loopback port and starts socat to join a
 * pseudo-terminal, linked under the given name, to that port. The server thread accepts one
 * connection, then answers each indication through the register map and logs it. The destructor
 * stops socat first, then wakes and joins the thread, and only then closes the sockets and the
 * libmodbus context.
 */
#include "tests/devices/peers/TcpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

// Passed to posix_spawnp so socat inherits this process's environment.
extern char** environ;

namespace Peers {

namespace {

// Only a guard against a hang: socat may start slowly on a busy machine.
const int kStartWaitMs = 60000;

int BoundPort(int socket)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot learn the server's port");
    // Port 0 was bound, so getsockname reports the port the kernel chose.
    return ntohs(address.sin_port);
}

}  // namespace

TcpServer::TcpServer(const std::string& folder, const std::string& name)
{
    if (pipe2(wake_, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make the wake pipe");
    // Port 0: the kernel picks a free one.
    ctx_ = modbus_new_tcp("127.0.0.1", 0);
    listener_ = ctx_ ? modbus_tcp_listen(ctx_, 1) : -1;
    if (listener_ < 0)
        throw std::runtime_error("libmodbus cannot listen");
    const int port = BoundPort(listener_);
    // The thread starts before socat, so the listener is already watched when socat connects.
    server_ = std::thread([this] { Serve(); });

    std::filesystem::create_directories(folder);
    const std::string link = folder + "/" + name;
    const std::string pty = "pty,raw,echo=0,link=" + link;
    const std::string tcp = "tcp:127.0.0.1:" + std::to_string(port);
    const char* argv[] = {"socat", pty.c_str(), tcp.c_str(), nullptr};
    if (posix_spawnp(&socat_, "socat", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        throw std::runtime_error("cannot start socat");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartWaitMs);
    // socat makes the link once its pty exists; the loop polls every 5 ms until then.
    while (!std::filesystem::exists(link)) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("socat made no pty");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TcpServer::~TcpServer()
{
    if (socat_ > 0) {
        // Terminating socat closes its end of the connection.
        kill(socat_, SIGTERM);
        waitpid(socat_, nullptr, 0);
    }
    (void)!write(wake_[1], "x", 1);
    server_.join();
    close(listener_);
    modbus_close(ctx_);
    modbus_free(ctx_);
    close(wake_[0]);
    close(wake_[1]);
}

void TcpServer::Serve()
{
    // Waits without limit for socat to connect; the wake pipe ends the wait.
    if (!WaitReadable(listener_, wake_[0], -1))
        return;
    int listener = listener_;
    if (modbus_tcp_accept(ctx_, &listener) < 0)
        return;
    // Only this one connection is served; the loop never accepts again.
    const int connection = modbus_get_socket(ctx_);
    for (;;) {
        if (!WaitReadable(connection, wake_[0], -1))
            return;
        uint8_t indication[MODBUS_TCP_MAX_ADU_LENGTH];
        int length = modbus_receive(ctx_, indication);
        if (length < 0)
            return;  // socat went away
        // A zero length is skipped and the next indication awaited.
        if (length == 0)
            continue;
        Bytes request(indication, indication + length);
        map_.Reply(ctx_, indication, length, modbus_get_header_length(ctx_));
        // Logged after Reply has answered; the reply bytes are not recorded here.
        log_.Add({request, {}, ""});
    }
}

}  // namespace Peers
