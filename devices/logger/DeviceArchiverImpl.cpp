#include "devices/logger/DeviceArchiverImpl.h"

namespace Linkora {

namespace {

const uint32_t kCodeTag = 30;
const uint32_t kValue70Tag = 70;
const uint32_t kValue71Tag = 71;
const uint32_t kIndexTag = 72;
const uint32_t kTransferTag = 32;
const uint8_t kLoadEntry = 0;
const uint8_t kStoreEntry = 1;
const uint32_t kEntryCodeTag = 31;
const uint32_t kEntryFirstTag = 73;
const uint32_t kEntrySecondTag = 74;
const uint32_t kEntryNameTag = 3;

}  // namespace

uint8_t DeviceArchiverImpl::GetArchiveCode()
{
    auto lock = LockDevice();
    return Requests().ByteOr(kCodeTag, 0);
}

int DeviceArchiverImpl::GetArchiveValue70()
{
    auto lock = LockDevice();
    return Requests().IntOr(kValue70Tag, 0);
}

int DeviceArchiverImpl::GetArchiveValue71()
{
    auto lock = LockDevice();
    return Requests().IntOr(kValue71Tag, 0);
}

void DeviceArchiverImpl::SetArchiveValue71(int value)
{
    auto lock = LockDevice();
    Requests().WriteInt(kValue71Tag, value);
}

bool DeviceArchiverImpl::GetEntry(int index, ArchiveEntry& entry)
{
    auto lock = LockDevice();
    TagRequests requests = Requests();
    ArchiveEntry read;
    bool done = requests.WriteInt(kIndexTag, index) && requests.WriteByte(kTransferTag, kLoadEntry) &&
                requests.ReadInt(kEntryFirstTag, read.firstValue) &&
                requests.ReadInt(kEntrySecondTag, read.secondValue) &&
                requests.ReadByte(kEntryCodeTag, read.code) && requests.ReadText(tagPage16, kEntryNameTag, read.name);
    if (!done)
        read = ArchiveEntry();
    entry = read;
    return done;
}

bool DeviceArchiverImpl::SetEntry(int index, const ArchiveEntry& entry)
{
    auto lock = LockDevice();
    TagRequests requests = Requests();
    // The store command goes out only when every field reached the entry the
    // index selected.
    return requests.WriteInt(kIndexTag, index) && requests.WriteInt(kEntryFirstTag, entry.firstValue) &&
           requests.WriteInt(kEntrySecondTag, entry.secondValue) &&
           requests.WriteByte(kEntryCodeTag, entry.code) && requests.WriteText(tagPage16, kEntryNameTag, entry.name) &&
           requests.WriteByte(kTransferTag, kStoreEntry);
}

}  // namespace Linkora
