#include "devices/logger/DeviceFuelLevelImpl.h"

namespace Linkora {

namespace {

const uint32_t kStateBit = 0;
const uint32_t kInt91Tag = 91;
const uint32_t kLevelTablePage = 0x5000001;
const size_t kPageSize = 512;
const size_t kFieldSize = 4;

bool PointCountFits(int32_t points)
{
    return points >= 0 && points <= kMaxLevelPoints;
}

// The table's fields one after another from the start of the page.
void PutLevelTable(const LevelTable& table, uint8_t* page)
{
    uint8_t* at = page;
    PutU32(at, uint32_t(table.pLOF));
    at += kFieldSize;
    for (int32_t value : table.vLOF) {
        PutU32(at, uint32_t(value));
        at += kFieldSize;
    }
    for (int32_t value : table.fLOF) {
        PutU32(at, uint32_t(value));
        at += kFieldSize;
    }
}

LevelTable GetLevelTableFrom(const uint8_t* page)
{
    LevelTable table;
    const uint8_t* at = page;
    table.pLOF = int32_t(GetU32(at));
    at += kFieldSize;
    for (int32_t& value : table.vLOF) {
        value = int32_t(GetU32(at));
        at += kFieldSize;
    }
    for (int32_t& value : table.fLOF) {
        value = int32_t(GetU32(at));
        at += kFieldSize;
    }
    return table;
}

}  // namespace

int DeviceFuelLevelImpl::GetChannelCount()
{
    auto lock = LockDevice();
    return 1;
}

void DeviceFuelLevelImpl::SelectChannel(int)
{
    // The one channel needs no selector; the lock still orders the call.
    auto lock = LockDevice();
}

void DeviceFuelLevelImpl::SetState(int, enFuelLevelState state)
{
    Locked()->WriteBit(kStateBit, state == flsON);
}

enFuelLevelState DeviceFuelLevelImpl::GetState(int)
{
    return Locked()->BitOr(kStateBit, false) ? flsON : flsOFF;
}

bool DeviceFuelLevelImpl::SetLevelTable(int, const LevelTable& table)
{
    // A count the table cannot hold would make the device read past it.
    if (!PointCountFits(table.pLOF))
        return false;
    uint8_t page[kPageSize] = {};
    PutLevelTable(table, page);
    return Locked()->WritePage(tagPage512, kLevelTablePage, page);
}

bool DeviceFuelLevelImpl::GetLevelTable(int, LevelTable& table)
{
    uint8_t page[kPageSize] = {};
    bool valid = Locked()->ReadPage(tagPage512, kLevelTablePage, page);
    LevelTable read = GetLevelTableFrom(page);
    // A count from the device never reaches a caller who may index with it.
    if (!valid || !PointCountFits(read.pLOF)) {
        table = LevelTable();
        return false;
    }
    table = read;
    return true;
}

void DeviceFuelLevelImpl::SetInt91(int value)
{
    if (value <= 0)
        return;
    Locked()->WriteInt(kInt91Tag, value);
}

}  // namespace Linkora
