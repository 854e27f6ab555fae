#include "devices/stream/COMStreamImpl.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "devices/LineProbe.h"
#include "devices/PortNames.h"
#include "devices/stream/LineSettings.h"
#include "devices/stream/TerminalDevice.h"

namespace Linkora {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until `deadline`, for poll(); 0 once it has passed.
int MillisecondsLeft(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// Raw 8N1 without any flow control, so that every byte value passes untouched.
bool SetUpLine(int fd, int baudRate)
{
    unsigned speed = 0;
    if (!BaudRateSpeed(baudRate, speed))
        return false;
    struct termios line {};
    if (tcgetattr(fd, &line) != 0)
        return false;
    cfmakeraw(&line);
    line.c_iflag &= ~(IXON | IXOFF | IXANY);
    line.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    line.c_cflag |= CS8 | CLOCAL | CREAD;
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
    if (cfsetispeed(&line, speed) != 0 || cfsetospeed(&line, speed) != 0)
        return false;
    return tcsetattr(fd, TCSANOW, &line) == 0;
}

// Opens `path` for reading and writing only when it is a terminal. Opening a
// device may act on it (a watchdog arms on open), so the node is looked at
// first without opening the device, and what was looked at is what is opened.
// `denied` tells a terminal the user may not open from any other failure.
int OpenTerminal(const std::string& path, bool& denied)
{
    denied = false;
    int node = open(path.c_str(), O_PATH | O_CLOEXEC);
    if (node < 0) {
        denied = errno == EACCES;
        return -1;
    }
    struct stat info {};
    int fd = -1;
    if (fstat(node, &info) == 0 && S_ISCHR(info.st_mode) && IsTerminalDevice(info.st_rdev)) {
        std::string same = "/proc/self/fd/" + std::to_string(node);
        fd = open(same.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        denied = fd < 0 && (errno == EACCES || errno == EPERM);
    }
    close(node);
    return fd;
}

}  // namespace

COMStreamImpl::COMStreamImpl()
{
    SetOwner(this);
}

COMStreamImpl::~COMStreamImpl() noexcept(false)
{
    // The port is closed before the registry forgets the stream, so that a
    // factory call waiting for this name finds the port free.
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        CloseLocked();
    }
    NotifyClose();
}

bool COMStreamImpl::Open(const std::string& port, int baudRate)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return OpenLocked(port, baudRate);
}

bool COMStreamImpl::OpenLocked(const std::string& port, int baudRate)
{
    CloseLocked();
    std::string path = ResolvePortName(port);
    bool denied = false;
    int fd = path.empty() ? -1 : OpenTerminal(path, denied);
    if (fd < 0) {
        Fail(denied ? streamAccessDenied : streamOpenFailed);
        return false;
    }
    struct stat node {};
    // Checked again on what was opened; then held exclusively. The lock keeps
    // out our own second open even where TIOCEXCL does not (root); it is taken
    // first so that a refused open never touches the holder's TIOCEXCL.
    if (fstat(fd, &node) != 0 || !S_ISCHR(node.st_mode) || !isatty(fd) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        Fail(streamOpenFailed);
        return false;
    }
    if (ioctl(fd, TIOCEXCL) != 0) {
        close(fd);
        Fail(streamOpenFailed);
        return false;
    }
    if (!SetUpLine(fd, baudRate)) {
        ioctl(fd, TIOCNXCL);
        close(fd);
        Fail(streamOpenFailed);
        return false;
    }
    fd_.store(fd);
    port_ = port;
    baudRate_.store(baudRate);
    return true;
}

void COMStreamImpl::CloseLocked()
{
    int fd = fd_.exchange(-1);
    if (fd < 0)
        return;
    // Exclusivity outlives close() on a terminal: without this, an ordinary
    // user could not open the port again.
    ioctl(fd, TIOCNXCL);
    close(fd);
}

bool COMStreamImpl::Read(void* buffer, unsigned count, unsigned* got)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    unsigned done = 0;
    if (got)
        *got = 0;
    int fd = fd_.load();
    if (fd < 0) {
        Fail(streamClosed);
        return false;
    }
    auto deadline = Clock::now() + TransferTimeout(count);
    auto* bytes = static_cast<unsigned char*>(buffer);
    bool ok = true;
    while (done < count) {
        struct pollfd wait = {fd, POLLIN, 0};
        int ready = poll(&wait, 1, MillisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            ok = ready == 0;
            break;
        }
        if (wait.revents & POLLIN) {
            ssize_t n = read(fd, bytes + done, count - done);
            if (n > 0) {
                done += unsigned(n);
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
        }
        // Hang-up or error: nothing more will come.
        ok = false;
        break;
    }
    if (got)
        *got = done;
    return ok;
}

bool COMStreamImpl::Write(const void* buffer, unsigned count, unsigned* put)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    unsigned done = 0;
    if (put)
        *put = 0;
    int fd = fd_.load();
    if (fd < 0) {
        Fail(streamClosed);
        return false;
    }
    // A line without flow control always drains; the time-out only keeps a
    // dead peer (a pseudo-terminal nobody reads) from blocking forever.
    auto deadline = Clock::now() + TransferTimeout(count);
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    bool ok = true;
    while (done < count) {
        ssize_t n = write(fd, bytes + done, count - done);
        if (n > 0) {
            done += unsigned(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            ok = false;
            break;
        }
        struct pollfd wait = {fd, POLLOUT, 0};
        int ready = poll(&wait, 1, MillisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            ok = ready == 0;
            break;
        }
        if (!(wait.revents & POLLOUT)) {
            ok = false;
            break;
        }
    }
    if (put)
        *put = done;
    return ok;
}

int COMStreamImpl::BytesInQueue()
{
    int fd = fd_.load();
    int waiting = 0;
    if (fd < 0 || ioctl(fd, FIONREAD, &waiting) != 0)
        return 0;
    return waiting;
}

void COMStreamImpl::Purge()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    int fd = fd_.load();
    if (fd >= 0)
        tcflush(fd, TCIOFLUSH);
}

void COMStreamImpl::NoteUnanswered(std::chrono::steady_clock::time_point when)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    unanswered_ = true;
    unansweredAt_ = when;
}

bool COMStreamImpl::TakeUnanswered(std::chrono::steady_clock::time_point& when)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!unanswered_)
        return false;
    unanswered_ = false;
    when = unansweredAt_;
    return true;
}

bool COMStreamImpl::Probe(unsigned address)
{
    return Probe(address, probeTagProtocol);
}

bool COMStreamImpl::Probe(unsigned address, int protocol)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!IsOpen())
        return false;
    // A failed reopen leaves the stream closed with status 257; the request
    // below then fails.
    std::string port = port_;
    OpenLocked(port, baudRate_.load());

    bool found = ProbeLine(this, address, protocol);

    OpenLocked(port, baudRate_.load());
    return found;
}

}  // namespace Linkora
