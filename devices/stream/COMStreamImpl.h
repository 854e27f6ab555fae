/*
 * Combines the stream, line-holding and quality interfaces over one terminal descriptor. The
 * recursive mutex_ serialises open, transfers, purge, probe and whole exchanges. fd_, status_ and
 * baudRate_ are atomic, so IsOpen, GetHandle, GetLastError and BytesInQueue read them without the
 * lock.
 */
#pragma once
// The serial stream over a terminal device (termios).

#include <atomic>
#include <mutex>
#include <string>

#include "common/CloseNotify.h"
#include "common/HandOverRef.h"
#include "devices/IDataStream.h"
#include "devices/stream/CommQualityCounter.h"
#include "devices/stream/ISerialLine.h"

namespace Linkora {

class COMStreamImpl : public virtual Common::HandOverRef,
                      public virtual IDataStream,
                      public virtual ISerialLine,
                      public CloseNotify<IDataStream>,
                      public virtual CommQualityCounter {
public:
    COMStreamImpl();
    ~COMStreamImpl() noexcept(false) override;

    // Opens the port and sets the line to the baud rate, 8N1, raw, no flow
    // control; stores name and rate on success. Status 257 on failure.
    bool Open(const std::string& port, int baudRate);

    // Takes the same mutex_ that Read and Write lock again inside the exchange, which is why it is
    // recursive.
    std::unique_lock<std::recursive_mutex> HoldLine() override { return std::unique_lock<std::recursive_mutex>(mutex_); }
    void CountAttempts(int attempts) override { AddSample(attempts); }
    void NoteUnanswered(std::chrono::steady_clock::time_point when) override;
    bool TakeUnanswered(std::chrono::steady_clock::time_point& when) override;
    // Changes only the stored rate; the line keeps its speed until the next open.
    void SetBaudRate(int baudRate) { baudRate_ = baudRate; }

    bool IsOpen() override { return fd_.load() >= 0; }
    bool Read(void* buffer, unsigned count, unsigned* got) override;
    bool Write(const void* buffer, unsigned count, unsigned* put) override;
    // The status of the last failure; a later successful call does not reset it.
    uint16_t GetLastError() override { return status_.load(); }
    int BytesInQueue() override;
    void Purge() override;
    bool Probe(unsigned address) override;
    bool Probe(unsigned address, int protocol) override;
    int GetBaudRate() override { return baudRate_.load(); }
    float GetCommQuality() override { return GetQuality(); }
    int GetHandle() override { return fd_.load(); }

private:
    bool OpenLocked(const std::string& port, int baudRate);
    void CloseLocked();
    void Fail(uint16_t status) { status_.store(status); }

    std::recursive_mutex mutex_;
    // -1 while closed. CloseLocked exchanges it for -1, so a descriptor is closed only once.
    std::atomic<int> fd_{-1};
    std::atomic<uint16_t> status_{streamOk};
    // Written under mutex_ on a successful open and read by Probe to reopen the same port.
    std::string port_;
    std::atomic<int> baudRate_{0};
    // Under mutex_.
    bool unanswered_ = false;
    std::chrono::steady_clock::time_point unansweredAt_;
};

}  // namespace Linkora
