#pragma once
// The loggers' tag protocol: every value in a logger is a typed tag, addressed
// by the device's address (its serial number), the tag's type and its number.
//
// A read returns whether the exchange succeeded; its `valid` flag whether the
// device has the tag. A write returns whether the exchange succeeded; its `ok`
// flag whether the device accepted the value. After a failed read the value
// holds zeros; with no open stream (status 3) value and flag are untouched.

#include <cstdint>

#include "common/Ref.h"
#include "devices/IDataStream.h"
#include "devices/LinkoraApi.h"

namespace Linkora {

// Status of the last request.
enum TagStatus : uint8_t {
    tagStatusOk = 0,          // done (the tag may be absent, the write refused)
    tagStatusNoStream = 3,    // no stream, or the stream is closed
    tagStatusShortWrite = 4,  // the stream wrote fewer bytes than the frame holds
    tagStatusShortRead = 5,   // fewer bytes arrived than expected (time-out)
    tagStatusBadReply = 6,    // reply checksum, address, tag or command differ
    tagStatusStopped = 7,     // the thread was asked to stop: nothing was sent (StopScope)
};

// Tag numbers from here on address the frames of the data flash.
const uint32_t kDataFlashTagBase = 0x80000000u;

class LINKORA_API ILowLevelTag : public virtual Common::IRef {
public:
    // Holds a reference to the new stream and drops the old one; null allowed.
    virtual void SetStream(IDataStream* stream) = 0;
    // The stream held, without a reference.
    virtual IDataStream* GetStream() = 0;

    virtual bool ReadBit(uint32_t address, uint32_t tag, bool* value, bool* valid) = 0;
    virtual bool WriteBit(uint32_t address, uint32_t tag, bool value, bool* ok) = 0;
    virtual bool ReadByte(uint32_t address, uint32_t tag, uint8_t* value, bool* valid) = 0;
    virtual bool WriteByte(uint32_t address, uint32_t tag, uint8_t value, bool* ok) = 0;
    virtual bool ReadInt(uint32_t address, uint32_t tag, int* value, bool* valid) = 0;
    virtual bool WriteInt(uint32_t address, uint32_t tag, int value, bool* ok) = 0;
    virtual bool ReadFloat(uint32_t address, uint32_t tag, float* value, bool* valid) = 0;
    virtual bool WriteFloat(uint32_t address, uint32_t tag, float value, bool* ok) = 0;
    virtual bool ReadPage16(uint32_t address, uint32_t tag, void* buffer, bool* valid) = 0;
    virtual bool WritePage16(uint32_t address, uint32_t tag, const void* buffer, bool* ok) = 0;
    virtual bool ReadPage64(uint32_t address, uint32_t tag, void* buffer, bool* valid) = 0;
    virtual bool WritePage64(uint32_t address, uint32_t tag, const void* buffer, bool* ok) = 0;
    virtual bool ReadPage512(uint32_t address, uint32_t tag, void* buffer, bool* valid) = 0;
    virtual bool WritePage512(uint32_t address, uint32_t tag, const void* buffer, bool* ok) = 0;
    virtual bool ReadPage1024(uint32_t address, uint32_t tag, void* buffer, bool* valid) = 0;
    virtual bool WritePage1024(uint32_t address, uint32_t tag, const void* buffer, bool* ok) = 0;

    // TagStatus of the last request, 0 to 255.
    virtual int GetLastStatus() = 0;

protected:
    ~ILowLevelTag() = default;  // destroyed through Release only
};

}  // namespace Linkora
