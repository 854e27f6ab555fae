#pragma once
// A simulated data logger on the far side of a pseudo-terminal pair: it serves
// the tag protocol for one or more addresses from a tag table and a data-flash
// image that each test sets up, can misbehave on request, and logs every
// request with the reply it sent.
//
//   Sim::Logger logger;                          // opens the pty, starts serving
//   logger.LinkAs(Common::GetPortsFolder(), "SIM1");
//   Sim::Device& device = logger.AddDevice(1234);
//   device.SetInt(0, 3);                         // device type
//   device.SetDataFlash(512, image);             // also integer tags 2 and 3
//   logger.Inject(Sim::Fault::BadChecksum, 2);   // the next two replies
//   ... talk to port "SIM1" ...
//   logger.Log()                                 // requests and replies
//
// Addresses nobody serves stay silent. Tags not in a device's table are
// answered as absent; writes to them are accepted and create them.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/devices/sim/SimFrames.h"

namespace Sim {

class Logger;

// One logger address: its tags and its data flash.
class Device {
public:
    using WriteHook = std::function<void(Device&, const Bytes& value)>;

    void Set(Type type, uint32_t number, const Bytes& value);
    void SetBit(uint32_t number, bool value) { Set(Type::Bit, number, {uint8_t(value ? 1 : 0)}); }
    void SetByte(uint32_t number, uint8_t value) { Set(Type::Byte, number, {value}); }
    void SetInt(uint32_t number, int32_t value) { Set(Type::Int, number, IntBytes(value)); }
    void SetReal(uint32_t number, float value) { Set(Type::Real, number, RealBytes(value)); }
    void Remove(Type type, uint32_t number);

    bool Has(Type type, uint32_t number) const;
    // The value held; empty when the tag is absent.
    Bytes Get(Type type, uint32_t number) const;
    bool Bit(uint32_t number) const;
    uint8_t Byte(uint32_t number) const;
    int32_t Int(uint32_t number) const { return IntOf(Get(Type::Int, number)); }
    float Real(uint32_t number) const { return RealOf(Get(Type::Real, number)); }

    // Writes of this tag are answered as refused and change nothing.
    void RefuseWrites(Type type, uint32_t number);
    // Runs after the device accepted a write of the tag (the logger's lock is
    // held, so the hook may use this device freely). An empty hook removes it.
    void OnWrite(Type type, uint32_t number, WriteHook hook);

    // The data flash, served through the page tags from 0x80000000: page tag
    // 0x80000000 + k of length L holds bytes k*L to (k+1)*L of the image, so
    // whole frames and their 64-byte pieces both line up. Also sets integer
    // tags 2 (frame count = image size / frame size) and 3 (frame size).
    void SetDataFlash(int frameSize, const Bytes& image);
    Bytes DataFlash() const;
    // Overwrites part of the data flash, which must hold it.
    void WriteDataFlash(size_t offset, const Bytes& bytes);

    // Runs `step` while no request is being answered, so that a change made of
    // several tags reaches the master whole.
    void Atomically(const std::function<void()>& step);

private:
    friend class Logger;
    using Key = std::pair<uint8_t, uint32_t>;

    explicit Device(std::recursive_mutex& mutex) : mutex_(mutex) {}
    // Serving, with the logger's lock held: the reply to one request.
    Bytes Answer(const Request& request, bool refuse);
    bool FlashRange(const Request& request, size_t& offset) const;

    std::recursive_mutex& mutex_;
    std::map<Key, Bytes> tags_;
    std::map<Key, WriteHook> hooks_;
    std::map<Key, bool> refused_;
    Bytes flash_;
};

enum class Fault {
    Silence,      // no reply at all
    BadChecksum,  // the reply's last checksum byte is wrong
    WrongEcho,    // the reply names the next address (checksum kept right)
    Truncated,    // the reply's last byte is missing
    Delay,        // the reply comes after a pause
    RefuseWrite,  // a write is answered as refused (reads pass this fault by)
    HangUp,       // the line is hung up instead of answering (see Reconnect)
};

struct Exchange {
    Request request;
    Bytes reply;       // empty when nothing was sent
    std::string note;  // the fault applied, if any

    std::string Describe() const;
};

class Logger {
public:
    static const int kForever = -1;

    Logger();
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // The terminal device a serial stream opens.
    std::string Path() const;
    // Makes `folder/name` a link to the terminal, creating the folder.
    void LinkAs(const std::string& folder, const std::string& name);
    // After a hang-up (DropLineAfter): a new line behind the same links, the
    // devices as they were, faults cleared.
    void Reconnect();

    // The device served at `address`, created empty on first use.
    Device& AddDevice(uint32_t address);
    void RemoveDevice(uint32_t address);

    // The next `requests` requests (kForever: all) suffer the fault; queued
    // faults apply one after another.
    void Inject(Fault fault, int requests = 1, int delayMs = 0);
    // The same for requests of one tag number only (a data-flash frame, say);
    // other requests pass untouched and do not count.
    void InjectForTag(uint32_t tag, Fault fault, int requests = kForever);
    void ClearFaults();
    // Answers this many more requests, then hangs the line up instead of
    // answering the next one.
    void DropLineAfter(int requests);

    // The log is kept unless switched off (a benchmark's millions of requests).
    void KeepLog(bool keep);
    std::vector<Exchange> Log() const;
    size_t RequestCount() const;
    // The request count once it reached `count`, or after `timeoutMs`: a
    // request nobody answers may be logged just after the master gave up. The
    // default only guards against a hang; a busy machine may be slow to log.
    size_t WaitForRequests(size_t count, int timeoutMs = 60000) const;
    // Called on the logger's thread with the request count each time a
    // request is logged.
    void OnRequestLogged(std::function<void(size_t)> watch);
    // Request::Brief of every request logged, in order.
    std::vector<std::string> Requests() const;
    void ClearLog();
    // Every exchange on its own line, for failure messages.
    std::string LogText() const;
    // Bytes that started no valid request.
    size_t DroppedBytes() const;

private:
    struct FaultRule {
        Fault fault;
        int remaining;
        int delayMs;
        bool anyTag = true;
        uint32_t tag = 0;

        bool AppliesTo(const Request& request) const
        {
            return (fault != Fault::RefuseWrite || request.IsWrite()) && (anyTag || request.tag == tag);
        }
    };

    void OpenLine();
    void StartServing();
    void StopServing();
    void Serve();
    void Handle(const Request& request);
    void HangUp();
    void TellLogged();

    mutable std::recursive_mutex mutex_;
    mutable std::condition_variable_any logged_;
    std::function<void(size_t)> onLogged_;
    int master_ = -1;
    int slave_ = -1;  // held open so that the line survives the stream's reopen
    int wake_ = -1;
    std::string slavePath_;
    std::vector<std::pair<std::string, std::string>> links_;  // folder, name
    std::map<uint32_t, std::unique_ptr<Device>> devices_;
    std::deque<FaultRule> faults_;
    int dropAfter_ = kForever;
    bool keepLog_ = true;
    std::vector<Exchange> log_;
    size_t dropped_ = 0;
    std::thread server_;
};

}  // namespace Sim
