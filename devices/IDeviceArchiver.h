#pragma once
// Archive control of a logger: two integer settings and a table of entries
// moved one at a time through an index tag (integer 72) and a transfer command
// (byte 32: 0 loads the selected entry into the tags, 1 stores them).

#include <cstdint>
#include <string>

#include "devices/DeviceOption.h"
#include "devices/LinkoraApi.h"

namespace Linkora {

struct ArchiveEntry {
    uint8_t code = 0;     // byte tag 31
    int firstValue = 0;   // integer tag 73
    int secondValue = 0;  // integer tag 74
    std::string name;     // 16-byte page tag 3: up to 16 bytes, no terminator when full
};

class LINKORA_API IDeviceArchiver : public virtual Common::IRef, public virtual IDeviceOption {
public:
    // Byte tag 30, integer tags 70 and 71; 0 when unreadable.
    virtual uint8_t GetArchiveCode() = 0;
    virtual int GetArchiveValue70() = 0;
    virtual int GetArchiveValue71() = 0;
    virtual void SetArchiveValue71(int value) = 0;
    // True only when every exchange succeeded; a failure stops the transfer
    // (an entry not read whole is left with zeros and an empty name, and
    // nothing is stored into an entry that may not be the selected one).
    virtual bool GetEntry(int index, ArchiveEntry& entry) = 0;
    virtual bool SetEntry(int index, const ArchiveEntry& entry) = 0;

protected:
    ~IDeviceArchiver() = default;
};

}  // namespace Linkora
