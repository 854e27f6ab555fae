#pragma once
// Tag requests of one device: its address and its shared tag-protocol object.
// Reads succeed when the exchange completed and the device has the tag; writes
// when the exchange completed and the device accepted the value. The caller
// holds the device lock.

#include <cstdint>
#include <string>

#include "devices/ILowLevelTag.h"
#include "devices/tag/TagFrames.h"

namespace Linkora {

class TagRequests {
public:
    TagRequests(ILowLevelTag* tag, unsigned address) : tag_(tag), address_(address) {}

    bool ReadBit(uint32_t number, bool& value);
    bool ReadByte(uint32_t number, uint8_t& value);
    bool ReadInt(uint32_t number, int& value);
    bool ReadFloat(uint32_t number, float& value);
    // Page types only; the buffer holds the page's length.
    bool ReadPage(TagType type, uint32_t number, void* buffer);

    bool WriteBit(uint32_t number, bool value);
    bool WriteByte(uint32_t number, uint8_t value);
    bool WriteInt(uint32_t number, int value);
    bool WriteFloat(uint32_t number, float value);
    bool WritePage(TagType type, uint32_t number, const void* buffer);

    // A text in a page: the page's bytes up to the first zero byte, at most
    // the page's length; empty when the read fails or the tag is absent.
    bool ReadText(TagType type, uint32_t number, std::string& text);
    // The text's bytes, cut to the page's length, then zeros to its end.
    bool WriteText(TagType type, uint32_t number, const std::string& text);

    // The value read, or `fallback` when the read failed or the tag is absent.
    bool BitOr(uint32_t number, bool fallback);
    uint8_t ByteOr(uint32_t number, uint8_t fallback);
    int IntOr(uint32_t number, int fallback);
    float FloatOr(uint32_t number, float fallback);
    // The byte taken as signed 8-bit (255 is -1), or `fallback`.
    int SignedByteOr(uint32_t number, int fallback);

    int Status() const { return tag_ ? tag_->GetLastStatus() : 0; }

private:
    ILowLevelTag* tag_;
    unsigned address_;
};

}  // namespace Linkora
