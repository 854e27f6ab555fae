/*
 * Runs the simulated logger. Device keeps tags, data-flash pages, refused tags and write hooks
 * behind a recursive mutex it shares with its Logger, and Answer turns one parsed request into a
 * reply frame. Logger owns a pseudo-terminal and a server thread that polls the master end
 * together with an eventfd and passes each request from TakeRequest to Handle. Handle counts down
 * any line drop, applies the front fault rule, asks the addressed device, alters the reply for the
 * fault and logs the exchange; after any delay it writes the reply outside the lock. Tests call
 * the remaining methods from their own thread to set faults, read the log and wait for requests.
 */
#include "tests/devices/sim/SimLogger.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "tests/support/RawPty.h"

namespace Sim {

// ---- Device ----------------------------------------------------------------

void Device::Set(Type type, uint32_t number, const Bytes& value)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    Bytes sized = value;
    // The value is padded with zeros or cut to the type's length, so an empty value stores zeros.
    sized.resize(LengthOf(type));
    tags_[{uint8_t(type), number}] = sized;
}

void Device::Remove(Type type, uint32_t number)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    tags_.erase({uint8_t(type), number});
}

bool Device::Has(Type type, uint32_t number) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return tags_.count({uint8_t(type), number}) != 0;
}

Bytes Device::Get(Type type, uint32_t number) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto found = tags_.find({uint8_t(type), number});
    return found == tags_.end() ? Bytes() : found->second;
}

bool Device::Bit(uint32_t number) const
{
    Bytes value = Get(Type::Bit, number);
    // An absent tag reads as false, like a stored zero.
    return !value.empty() && value[0] != 0;
}

uint8_t Device::Byte(uint32_t number) const
{
    Bytes value = Get(Type::Byte, number);
    return value.empty() ? 0 : value[0];
}

void Device::RefuseWrites(Type type, uint32_t number)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    refused_[{uint8_t(type), number}] = true;
}

void Device::OnWrite(Type type, uint32_t number, WriteHook hook)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (hook)
        hooks_[{uint8_t(type), number}] = std::move(hook);
    else
        hooks_.erase({uint8_t(type), number});
}

void Device::SetDataFlash(int frameSize, const Bytes& image)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    flash_ = image;
    // Integer tag 2 gets the number of whole frames and tag 3 the frame size; a frame size of 0 or
    // less gives 0 frames.
    SetInt(2, frameSize > 0 ? int32_t(image.size() / size_t(frameSize)) : 0);
    SetInt(3, frameSize);
}

Bytes Device::DataFlash() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return flash_;
}

void Device::WriteDataFlash(size_t offset, const Bytes& bytes)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Comparing against the room left after `offset` avoids overflowing offset + size.
    if (offset > flash_.size() || bytes.size() > flash_.size() - offset)
        throw std::out_of_range("beyond the data flash");
    std::copy(bytes.begin(), bytes.end(), flash_.begin() + long(offset));
}

void Device::Atomically(const std::function<void()>& step)
{
    // The mutex is recursive, so `step` may call other Device methods, which lock it again.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    step();
}

bool Device::FlashRange(const Request& request, size_t& offset) const
{
    Type type = request.TagType();
    // Only page types at tags from kFlashBase up address the flash.
    if (request.tag < kFlashBase || (type != Type::Page16 && type != Type::Page64 && type != Type::Page512 &&
                                     type != Type::Page1024))
        return false;
    size_t length = LengthOf(type);
    // The tag's distance from kFlashBase is the page index, so page64 at 0x80000003 starts at byte
    // 192; the return is false when the page ends past the flash.
    offset = size_t(request.tag - kFlashBase) * length;
    return offset + length <= flash_.size();
}

Bytes Device::Answer(const Request& request, bool refuse)
{
    Type type = request.TagType();
    Key key{uint8_t(type), request.tag};
    size_t offset = 0;
    bool inFlash = FlashRange(request, offset);

    if (!request.IsWrite()) {
        if (inFlash) {
            Bytes page(flash_.begin() + long(offset), flash_.begin() + long(offset + LengthOf(type)));
            return ValueReply(request.address, type, request.tag, page);
        }
        // A read of a flash tag outside the flash falls through to the tag map.
        auto found = tags_.find(key);
        if (found == tags_.end())
            return AbsentReply(request.address, type, request.tag);
        return ValueReply(request.address, type, request.tag, found->second);
    }

    // A write is refused by a RefuseWrite fault, by RefuseWrites or, for a flash tag, when the
    // page lies outside the flash; a refused write stores nothing and runs no hook.
    if (refuse || refused_.count(key) || (request.tag >= kFlashBase && !inFlash))
        return WriteReply(request.address, type, request.tag, false);
    if (inFlash)
        std::copy(request.value.begin(), request.value.end(), flash_.begin() + long(offset));
    else
        tags_[key] = request.value;
    // The hook runs after the value is stored and while Handle holds the lock, so it sees the new
    // value and may change other tags in the same step.
    auto hook = hooks_.find(key);
    if (hook != hooks_.end())
        hook->second(*this, request.value);
    return WriteReply(request.address, type, request.tag, true);
}

// ---- Exchange --------------------------------------------------------------

std::string Exchange::Describe() const
{
    std::string text = "-> " + Hex(request.raw) + "\n   <- " + (reply.empty() ? "(nothing)" : Hex(reply));
    if (!note.empty())
        text += "  [" + note + "]";
    return text;
}

// ---- Logger ----------------------------------------------------------------

namespace {

const char* FaultName(Fault fault)
{
    switch (fault) {
    case Fault::Silence: return "silence";
    case Fault::BadChecksum: return "bad checksum";
    case Fault::WrongEcho: return "wrong echo";
    case Fault::Truncated: return "truncated";
    case Fault::Delay: return "delay";
    case Fault::RefuseWrite: return "refused write";
    case Fault::HangUp: return "line dropped";
    }
    // Reached only for a value outside the listed faults.
    return "";
}

void WriteAll(int fd, const Bytes& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && errno == EAGAIN) {
            struct pollfd wait = {fd, POLLOUT, 0};
            poll(&wait, 1, 100);
        } else if (!(n < 0 && errno == EINTR)) {
            return;
        }
    }
}

}  // namespace

Logger::Logger()
{
    // The eventfd must exist before the thread starts, since Serve polls it.
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    OpenLine();
    StartServing();
}

Logger::~Logger()
{
    // The thread is stopped before the descriptors close, so Serve never polls a closed one.
    StopServing();
    HangUp();
    close(wake_);
}

void Logger::OpenLine()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    TestSupport::PtyEnds ends = TestSupport::OpenRawPty();
    master_ = ends.master;
    slave_ = ends.slave;
    slavePath_ = ends.path;
    // Non-blocking, so WriteAll can wait on POLLOUT instead of blocking while holding up the
    // server thread.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

void Logger::StartServing()
{
    server_ = std::thread([this] { Serve(); });
}

void Logger::StopServing()
{
    uint64_t one = 1;
    // The eventfd write makes POLLIN on wake_ ready, which Serve takes as its stop request.
    if (write(wake_, &one, sizeof one) < 0) {
        // An eventfd write fails only on overflow; the server is woken anyway.
    }
    server_.join();
    uint64_t count = 0;
    // Reading resets the counter to 0, so a later Serve does not stop at once.
    if (read(wake_, &count, sizeof count) < 0) {
        // Nothing to drain.
    }
}

std::string Logger::Path() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return slavePath_;
}

void Logger::LinkAs(const std::string& folder, const std::string& name)
{
    std::filesystem::create_directories(folder);
    std::string link = folder + "/" + name;
    std::error_code ignored;
    // Any old link is removed first, because create_symlink fails if the name exists.
    std::filesystem::remove(link, ignored);
    std::filesystem::create_symlink(Path(), link);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Links are remembered so Reconnect can point them at the new pseudo-terminal's path.
    links_.emplace_back(folder, name);
}

void Logger::Reconnect()
{
    StopServing();
    HangUp();
    OpenLine();
    // The new line has a new slave path, so every link is made again; faults and the drop
    // countdown start fresh, while the log and devices stay.
    std::vector<std::pair<std::string, std::string>> links;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        links.swap(links_);
        faults_.clear();
        dropAfter_ = kForever;
    }
    for (const auto& link : links)
        LinkAs(link.first, link.second);
    StartServing();
}

Device& Logger::AddDevice(uint32_t address)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto& device = devices_[address];
    // An existing device is returned as it is; a new one shares the logger's mutex, so its changes
    // and Handle's are serialised.
    if (!device)
        device.reset(new Device(mutex_));
    return *device;
}

void Logger::RemoveDevice(uint32_t address)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    devices_.erase(address);
}

void Logger::Inject(Fault fault, int requests, int delayMs)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Handle consults only the front rule, so a rule waits until every rule queued before it is
    // used up.
    faults_.push_back({fault, requests, delayMs});
}

void Logger::InjectForTag(uint32_t tag, Fault fault, int requests)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    FaultRule rule{fault, requests, 0};
    rule.anyTag = false;
    rule.tag = tag;
    faults_.push_back(rule);
}

void Logger::ClearFaults()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    faults_.clear();
}

void Logger::DropLineAfter(int requests)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // 0 hangs up on the next request; a positive count drops by one per request; a count below 0
    // never changes, so it never hangs up.
    dropAfter_ = requests;
}

void Logger::KeepLog(bool keep)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    keepLog_ = keep;
}

std::vector<Exchange> Logger::Log() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return log_;
}

size_t Logger::RequestCount() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return log_.size();
}

size_t Logger::WaitForRequests(size_t count, int timeoutMs) const
{
    std::unique_lock<std::recursive_mutex> lock(mutex_);
    // Returns the log size when woken or timed out, which is less than `count` on a timeout.
    logged_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return log_.size() >= count; });
    return log_.size();
}

void Logger::OnRequestLogged(std::function<void(size_t)> watch)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    onLogged_ = std::move(watch);
}

void Logger::TellLogged()
{
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        // The watch runs under the lock with the new log size, and waiters are woken only after
        // the lock is let go.
        if (onLogged_)
            onLogged_(log_.size());
    }
    logged_.notify_all();
}

std::vector<std::string> Logger::Requests() const
{
    std::vector<std::string> briefs;
    // Log() returns a copy, so formatting runs without holding the lock.
    for (const Exchange& exchange : Log())
        briefs.push_back(exchange.request.Brief());
    return briefs;
}

void Logger::ClearLog()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    log_.clear();
}

std::string Logger::LogText() const
{
    std::string text;
    size_t number = 0;
    for (const Exchange& exchange : Log())
        text += "#" + std::to_string(++number) + " " + exchange.Describe() + "\n";
    return text;
}

size_t Logger::DroppedBytes() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return dropped_;
}

void Logger::HangUp()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (slave_ >= 0)
        close(slave_);
    if (master_ >= 0)
        close(master_);
    // Setting -1 makes later calls do nothing, and Serve then polls only wake_.
    slave_ = master_ = -1;
}

void Logger::Serve()
{
    Bytes input;
    uint8_t chunk[4096];
    for (;;) {
        // Once hung up, only the stop request is left to wait for.
        struct pollfd waits[2] = {{wake_, POLLIN, 0}, {master_, POLLIN, 0}};
        int ready = poll(waits, master_ >= 0 ? 2 : 1, -1);
        if (ready < 0 && errno != EINTR)
            return;
        // The stop request wins over waiting data.
        if (waits[0].revents & POLLIN)
            return;
        if (!(waits[1].revents & POLLIN))
            continue;
        ssize_t n = read(master_, chunk, sizeof chunk);
        // A failed or empty read just goes back to polling.
        if (n <= 0)
            continue;
        input.insert(input.end(), chunk, chunk + n);
        Request request;
        size_t dropped = 0;
        // The master_ check stops parsing once Handle hung up; bytes still in `input` are never
        // answered.
        while (master_ >= 0 && TakeRequest(input, request, dropped))
            Handle(request);
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        dropped_ += dropped;
    }
}

void Logger::Handle(const Request& request)
{
    Exchange exchange;
    exchange.request = request;
    int delayMs = 0;
    {
        // Told once the lock is let go, whichever way the request ends.
        struct Told {
            // Declared before the lock, so it is destroyed after it and TellLogged runs with the
            // lock released.
            Logger& logger;
            ~Told() { logger.TellLogged(); }
        } told{*this};
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        // A drop or HangUp fault is logged even when keepLog_ is off.
        if (dropAfter_ == 0) {
            exchange.note = "line dropped";
            log_.push_back(exchange);
            HangUp();
            return;
        }
        if (dropAfter_ > 0)
            --dropAfter_;
        bool refuse = false;
        const FaultRule* rule = nullptr;
        if (!faults_.empty() && faults_.front().AppliesTo(request)) {
            rule = &faults_.front();
            exchange.note = FaultName(rule->fault);
            refuse = rule->fault == Fault::RefuseWrite;
            if (rule->fault == Fault::HangUp) {
                faults_.pop_front();
                log_.push_back(exchange);
                HangUp();
                return;
            }
        }
        auto device = devices_.find(request.address);
        // An unknown address leaves the reply empty, so nothing is written and the log shows
        // "(nothing)".
        if (device != devices_.end())
            exchange.reply = device->second->Answer(request, refuse);

        // Faults change only replies that exist, but the rule's count below is used up either way.
        if (rule && !exchange.reply.empty()) {
            Bytes& reply = exchange.reply;
            switch (rule->fault) {
            case Fault::Silence: reply.clear(); break;
            // Flips bits in the high byte of the checksum.
            case Fault::BadChecksum: reply.back() ^= 0x5A; break;
            case Fault::WrongEcho: {
                // The echoed address is one higher while the command and tag stay, and the sum is
                // recomputed so that only the echo is wrong.
                Bytes header = Header(request.address + 1, reply[4], request.tag);
                std::copy(header.begin(), header.end(), reply.begin());
                uint16_t sum = Sum16(reply.data(), reply.size() - 2);
                reply[reply.size() - 2] = uint8_t(sum & 0xFF);
                reply[reply.size() - 1] = uint8_t(sum >> 8);
                break;
            }
            case Fault::Truncated: reply.pop_back(); break;
            case Fault::Delay: delayMs = rule->delayMs; break;
            case Fault::RefuseWrite:
            case Fault::HangUp: break;
            }
        }
        // kForever rules stay at the front until ClearFaults or Reconnect.
        if (rule && rule->remaining != kForever && --faults_.front().remaining <= 0)
            faults_.pop_front();
        if (keepLog_)
            log_.push_back(exchange);
    }
    // The sleep runs without the lock, so tests can still query the logger during a delay.
    if (delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    // The reply goes out after the log entry and TellLogged, so a waiter may see the exchange
    // before its bytes reach the line.
    if (!exchange.reply.empty())
        WriteAll(master_, exchange.reply);
}

}  // namespace Sim
