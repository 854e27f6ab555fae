#include "tests/devices/peers/PeerLine.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace Peers {

std::string Hex(const Bytes& bytes)
{
    std::string text;
    char digits[4];
    for (uint8_t byte : bytes) {
        snprintf(digits, sizeof digits, "%02X", byte);
        if (!text.empty())
            text += ' ';
        text += digits;
    }
    return text;
}

Bytes FromHex(const std::string& text)
{
    Bytes bytes;
    std::istringstream in(text);
    std::string pair;
    while (in >> pair)
        bytes.push_back(uint8_t(std::stoul(pair, nullptr, 16)));
    return bytes;
}

Pty::Pty()
{
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        throw std::runtime_error("cannot open a pseudo-terminal");
    char name[128];
    if (ptsname_r(master, name, sizeof name) != 0)
        throw std::runtime_error("cannot name the pseudo-terminal");
    path = name;
    slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0)
        throw std::runtime_error("cannot open the pseudo-terminal's far end");
    struct termios line {};
    if (tcgetattr(slave, &line) == 0) {
        cfmakeraw(&line);
        tcsetattr(slave, TCSANOW, &line);
    }
}

Pty::~Pty()
{
    close(slave);
    close(master);
}

void LinkAs(const std::string& path, const std::string& folder, const std::string& name)
{
    std::filesystem::create_directories(folder);
    std::string link = folder + "/" + name;
    std::error_code ignored;
    std::filesystem::remove(link, ignored);
    std::filesystem::create_symlink(path, link);
}

bool WaitReadable(int fd, int wake, int timeoutMs)
{
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
    int ready = poll(fds, 2, timeoutMs);
    return ready > 0 && !(fds[1].revents & POLLIN) && (fds[0].revents & POLLIN);
}

void PeerLog::Add(const Exchange& exchange)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (keep_)
        exchanges_.push_back(exchange);
}

void PeerLog::KeepLog(bool keep)
{
    std::lock_guard<std::mutex> lock(mutex_);
    keep_ = keep;
}

std::vector<Exchange> PeerLog::Exchanges() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return exchanges_;
}

std::string PeerLog::Text() const
{
    std::string text;
    for (const Exchange& exchange : Exchanges()) {
        text += "-> " + Hex(exchange.request) + "  <- " + (exchange.reply.empty() ? "(nothing)" : Hex(exchange.reply));
        if (!exchange.note.empty())
            text += "  [" + exchange.note + "]";
        text += "\n";
    }
    return text;
}

void PeerLog::Clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    exchanges_.clear();
}

size_t PeerLog::WaitFor(size_t count, int timeoutMs) const
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        size_t logged = Exchanges().size();
        if (logged >= count || std::chrono::steady_clock::now() >= deadline)
            return logged;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

uint16_t Crc16(const uint8_t* bytes, size_t length)
{
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

void AppendCrc(Bytes& frame)
{
    uint16_t crc = Crc16(frame.data(), frame.size());
    frame.push_back(uint8_t(crc & 0xFF));
    frame.push_back(uint8_t(crc >> 8));
}

}  // namespace Peers
