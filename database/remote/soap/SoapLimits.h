#pragma once
// Bounds on what one call of the web service may take: items of one array,
// characters of one text, bytes of one reply, the time each step of the
// exchange may wait, and the time a whole request or reply may take.

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "database/remote/common/ItemLimit.h"

struct soap;

namespace Vaultra {
namespace Soap {

constexpr std::size_t kMaxItemsPerArray = Remote::kMaxItemsPerList;
// Such a month of the largest records, with room to spare.
constexpr std::uint64_t kMaxReplyBytes = 1024ull * 1024ull * 1024ull;
// The widest text a reply's field can hold, in characters: the stored
// columns of a device's name and notes. A longer text is refused as it is
// read; a device's COM port column is narrower still.
constexpr long kMaxTextLength = 255;
constexpr std::size_t kMaxPortNameLength = 6;
// What the runtime keeps of a reply while it parses it, besides the records:
// its look-aside buffer, which holds one text, one attribute's value or the
// blanks before one tag whole, and the names of the attributes it has met in
// the reply. Far beyond what the service's messages need, far below what a
// month of records takes.
constexpr std::size_t kMaxLookAsideBytes = 1024 * 1024;
constexpr std::size_t kMaxAttributeNames = 128;
constexpr std::chrono::milliseconds kConnectTimeout{10000};
constexpr std::chrono::milliseconds kSendTimeout{60000};
// The longest silence while a reply is received, not the whole reply.
constexpr std::chrono::milliseconds kReceiveTimeout{120000};
// Sending a whole request, or receiving a whole reply from its first byte on
// (the wait for that byte is the silence above): a month of the largest
// records, about 1 GB of XML, still gets through at 5 Mbit/s. Counted in
// whole seconds.
constexpr std::chrono::milliseconds kTransferTimeout{30 * 60 * 1000};

struct SoapLimits {
    std::size_t maxItemsPerArray = kMaxItemsPerArray;
    std::uint64_t maxReplyBytes = kMaxReplyBytes;
    std::chrono::milliseconds connectTimeout = kConnectTimeout;
    std::chrono::milliseconds sendTimeout = kSendTimeout;
    std::chrono::milliseconds receiveTimeout = kReceiveTimeout;
    std::chrono::milliseconds transferTimeout = kTransferTimeout;
};

void ApplyLimits(struct soap* context, const SoapLimits& limits);

}  // namespace Soap
}  // namespace Vaultra
