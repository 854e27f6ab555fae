// Operations of the local back-end that are not available yet: devices and
// groups, the journal read position and the table utilities. Each reports it
// in the trace log and gives the failure result, leaving its outputs alone.

#include "database/NotAvailable.h"
#include "database/local/DatabaseImpl.h"

namespace Vaultra {

// Each bool operation here returns whatever TraceNotAvailable returns, and none of them reads or
// writes the caller's reference arguments.
bool DatabaseImpl::GetDevice(CommonData::Device&)
{
    return TraceNotAvailable(this, "GetDevice");
}

bool DatabaseImpl::AddDevice(const CommonData::Device&)
{
    return TraceNotAvailable(this, "AddDevice");
}

bool DatabaseImpl::EditDevice(const CommonData::Device&)
{
    return TraceNotAvailable(this, "EditDevice");
}

bool DatabaseImpl::RemoveDevice(int)
{
    return TraceNotAvailable(this, "RemoveDevice");
}

bool DatabaseImpl::AddDeviceList(const std::vector<CommonData::Device>&)
{
    return TraceNotAvailable(this, "AddDeviceList");
}

bool DatabaseImpl::EditDeviceList(const std::vector<CommonData::Device>&)
{
    return TraceNotAvailable(this, "EditDeviceList");
}

// The caller's vector keeps whatever it held before the call; nothing clears it.
bool DatabaseImpl::GetDeviceList(std::vector<CommonData::Device>&)
{
    return TraceNotAvailable(this, "GetDeviceList");
}

bool DatabaseImpl::RemoveDeviceList(const std::vector<CommonData::Device>&)
{
    return TraceNotAvailable(this, "RemoveDeviceList");
}

bool DatabaseImpl::ClearDevices()
{
    return TraceNotAvailable(this, "ClearDevices");
}

bool DatabaseImpl::GetGroup(CommonData::DeviceGroup&)
{
    return TraceNotAvailable(this, "GetGroup");
}

bool DatabaseImpl::GetGroupList(std::vector<CommonData::DeviceGroup>&)
{
    return TraceNotAvailable(this, "GetGroupList");
}

bool DatabaseImpl::AddGroup(const CommonData::DeviceGroup&)
{
    return TraceNotAvailable(this, "AddGroup");
}

bool DatabaseImpl::RemoveGroup(const std::string&)
{
    return TraceNotAvailable(this, "RemoveGroup");
}

bool DatabaseImpl::RenameGroup(const std::string&, const std::string&)
{
    return TraceNotAvailable(this, "RenameGroup");
}

bool DatabaseImpl::GetGroupDeviceList(const std::string&, std::vector<CommonData::Device>&)
{
    return TraceNotAvailable(this, "GetGroupDeviceList");
}

// The int getters return 0 after the trace; the trace log is the only sign that nothing was read.
int DatabaseImpl::GetFramePtr(int)
{
    TraceNotAvailable(this, "GetFramePtr");
    return 0;
}

// The setters have nothing to return, so the trace entry is all they do.
void DatabaseImpl::SetFramePtr(int, int)
{
    TraceNotAvailable(this, "SetFramePtr");
}

int DatabaseImpl::GetRotationCount(int)
{
    TraceNotAvailable(this, "GetRotationCount");
    return 0;
}

void DatabaseImpl::SetRotationCount(int, int)
{
    TraceNotAvailable(this, "SetRotationCount");
}

int DatabaseImpl::GetSessionID(int)
{
    TraceNotAvailable(this, "GetSessionID");
    return 0;
}

void DatabaseImpl::SetSessionID(int, int)
{
    TraceNotAvailable(this, "SetSessionID");
}

// All arguments are ignored; the result is 0 whatever table type is given.
int DatabaseImpl::GetRowCount(enTableType, int, unsigned short)
{
    TraceNotAvailable(this, "GetRowCount");
    return 0;
}

int DatabaseImpl::GetDieselCount(int)
{
    TraceNotAvailable(this, "GetDieselCount");
    return 0;
}

// The list is left as the caller passed it, so entries from an earlier call stay in it.
void DatabaseImpl::GetDieselNumbers(int, std::list<unsigned char>&)
{
    TraceNotAvailable(this, "GetDieselNumbers");
}

// The range pointers are neither read nor written, so a null pointer does no harm here.
bool DatabaseImpl::ClearTable(enTableType, int, unsigned short, unsigned short, DateTime*, DateTime*)
{
    return TraceNotAvailable(this, "ClearTable");
}

// The table is not queried; the caller gets only the failure result.
bool DatabaseImpl::TableDataExist(enTableType, int, unsigned short, unsigned short)
{
    return TraceNotAvailable(this, "TableDataExist");
}

// Both DateTime outputs stay as they were.
bool DatabaseImpl::GetDataTimeRange(int, enTableType, DateTime*, DateTime*)
{
    return TraceNotAvailable(this, "GetDataTimeRange");
}

}  // namespace Vaultra
