#pragma once
// The tag protocol over a serial stream: frames, checksums, echo checks and
// retries. Callers hold the device lock around each request; each attempt also
// holds the line, so that devices sharing it never mix their frames.

#include <cstdint>
#include <mutex>

#include "common/InterfacePtr.h"
#include "common/Tracing.h"
#include "devices/ILowLevelTag.h"
#include "devices/tag/TagFrames.h"

namespace Linkora {

class LowLevelTagImpl : public virtual Common::RefImpl,
                        public virtual ILowLevelTag,
                        public virtual Common::Tracing::TracingObjectImpl {
public:
    static const int kDefaultRetryCount = 50;

    LowLevelTagImpl();

    void SetStream(IDataStream* stream) override { stream_ = stream; }
    IDataStream* GetStream() override { return stream_.Get(); }

    bool ReadBit(uint32_t address, uint32_t tag, bool* value, bool* valid) override;
    bool WriteBit(uint32_t address, uint32_t tag, bool value, bool* ok) override;
    bool ReadByte(uint32_t address, uint32_t tag, uint8_t* value, bool* valid) override;
    bool WriteByte(uint32_t address, uint32_t tag, uint8_t value, bool* ok) override;
    bool ReadInt(uint32_t address, uint32_t tag, int* value, bool* valid) override;
    bool WriteInt(uint32_t address, uint32_t tag, int value, bool* ok) override;
    bool ReadFloat(uint32_t address, uint32_t tag, float* value, bool* valid) override;
    bool WriteFloat(uint32_t address, uint32_t tag, float value, bool* ok) override;
    bool ReadPage16(uint32_t address, uint32_t tag, void* buffer, bool* valid) override;
    bool WritePage16(uint32_t address, uint32_t tag, const void* buffer, bool* ok) override;
    bool ReadPage64(uint32_t address, uint32_t tag, void* buffer, bool* valid) override;
    bool WritePage64(uint32_t address, uint32_t tag, const void* buffer, bool* ok) override;
    bool ReadPage512(uint32_t address, uint32_t tag, void* buffer, bool* valid) override;
    bool WritePage512(uint32_t address, uint32_t tag, const void* buffer, bool* ok) override;
    bool ReadPage1024(uint32_t address, uint32_t tag, void* buffer, bool* valid) override;
    bool WritePage1024(uint32_t address, uint32_t tag, const void* buffer, bool* ok) override;

    int GetLastStatus() override { return status_; }

    // Repetitions after a failed attempt: a request makes at most this plus
    // one attempts.
    int GetRetryCount() const { return retryCount_; }
    void SetRetryCount(int count) { retryCount_ = count; }

private:
    // The value is the tag's value length; zeros after a failed read.
    bool ReadTag(uint32_t address, uint32_t tag, TagType type, uint8_t* value, bool* valid);
    bool WriteTag(uint32_t address, uint32_t tag, TagType type, const uint8_t* value, bool* ok);
    // Runs `attempt` until the status is 0, the retries are used up or the
    // thread is asked to stop; a stopped thread sends nothing (status 7).
    template <class Attempt>
    void Attempts(Attempt attempt);
    uint8_t ReadAttempt(const uint8_t* request, const TagHeader& sent, uint8_t* reply, size_t length, bool& valid);
    uint8_t WriteAttempt(const uint8_t* header, const uint8_t* value, size_t length, const uint8_t* checksum,
                         const TagHeader& sent, bool& ok);
    bool HasOpenStream();
    // One attempt holds the line; other devices on it go between attempts.
    std::unique_lock<std::recursive_mutex> HoldLine();
    void CountAttempts(int attempts);

    uint8_t status_ = tagStatusOk;
    Common::InterfacePtr<IDataStream> stream_;
    int retryCount_ = kDefaultRetryCount;
};

// One attempt for each request made while it lives, for a command that must
// not be carried out twice; the retry count is restored afterwards. Under the
// device lock, like the requests.
class SingleAttempts {
public:
    explicit SingleAttempts(LowLevelTagImpl* tag) : tag_(tag), retries_(tag->GetRetryCount()) { tag->SetRetryCount(0); }
    ~SingleAttempts() { tag_->SetRetryCount(retries_); }
    SingleAttempts(const SingleAttempts&) = delete;
    SingleAttempts& operator=(const SingleAttempts&) = delete;

private:
    LowLevelTagImpl* tag_;
    int retries_;
};

}  // namespace Linkora
