/*
 * Gives the peers their shared pieces: hex text for logs, raw pseudo-terminals, port links, a wait
 * that a wake pipe cuts short, a locked exchange log and the serial-line CRC. A peer's server
 * thread writes the log while the test's thread reads it, so every access to the vector takes its
 * mutex.
 */
#include "tests/devices/peers/PeerLine.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>

#include "tests/support/RawPty.h"

namespace Peers {

std::string Hex(const Bytes& bytes)
{
    std::string text;
    // Two digits and the terminator fit; a space goes between bytes, so {0x01, 0xA0} becomes "01
    // A0".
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
    // Each whitespace-separated token is read as one base-16 byte.
    while (in >> pair)
        bytes.push_back(uint8_t(std::stoul(pair, nullptr, 16)));
    return bytes;
}

Pty::Pty()
{
    TestSupport::PtyEnds ends = TestSupport::OpenRawPty();
    master = ends.master;
    slave = ends.slave;
    path = ends.path;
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
    // Removing first lets a link left by an earlier peer be replaced; a missing one is no error.
    std::filesystem::remove(link, ignored);
    std::filesystem::create_symlink(path, link);
}

bool WaitReadable(int fd, int wake, int timeoutMs)
{
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
    int ready = poll(fds, 2, timeoutMs);
    // True only when fd has data and the wake pipe has none; wake wins when both are ready, and a
    // timeout or poll error also gives false; -1 waits without limit.
    return ready > 0 && !(fds[1].revents & POLLIN) && (fds[0].revents & POLLIN);
}

void PeerLog::Add(const Exchange& exchange)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // With keeping off, exchanges are dropped, and WaitFor does not count them.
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
    // Exchanges returns a copy, so the lock is not held while formatting.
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
        // Polls every 2 ms and returns the count logged, below count when the deadline passed
        // first.
        size_t logged = Exchanges().size();
        if (logged >= count || std::chrono::steady_clock::now() >= deadline)
            return logged;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

uint16_t Crc16(const uint8_t* bytes, size_t length)
{
    uint16_t crc = 0xFFFF;
    // Reflected polynomial 0xA001 starting from 0xFFFF: 01 03 00 00 00 01 gives 0x0A84.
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
    // Low byte first: 0x0A84 appends 84 then 0A.
    frame.push_back(uint8_t(crc & 0xFF));
    frame.push_back(uint8_t(crc >> 8));
}

}  // namespace Peers
