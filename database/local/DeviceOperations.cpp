// Devices: one row of table Device each. A device row stores its group as the
// group's identifier; these operations speak of groups by name and resolve
// the name inside their statements, every value bound as a parameter.

#include "database/local/OperationFrame.h"

namespace Vaultra {

using Common::Tracing::Trace;
using Common::Tracing::TraceDebug;
using Common::Tracing::TraceError;
using Common::Tracing::TraceMessage;

namespace {

// The group is joined from the outside, so a device whose group is gone is
// still found; it then belongs to no group.
const char* const kSelectDevice =
    "select dev.Name, dev.Notes, dev.COMPort, dev.BaudRate, dev.ClearDevAfterRead, dev.CardCode, gr.Name "
    "from Device dev left join ObjectGroup gr on gr.id = dev.ObjectGroup where dev.SN = ?";

// Group names are not unique: of several groups of one name, a device joins
// the first one made. No group of that name gives NULL.
const char* const kInsertDevice =
    "insert into Device values(?,?,?,?,?,?,?,(select min(id) from ObjectGroup where Name = ?))";
const char* const kSelectGroupId = "select min(id) from ObjectGroup where name=?";
const char* const kUpdateDevice =
    "update Device set name=?, notes=?, COMport=?, BaudRate=?, ClearDevAfterRead=?, CardCode=?,  ObjectGroup=? "
    "where SN=?";

// The tables whose rows refer to a device, emptied of its rows before the
// device row itself goes.
const enTableType kDeviceDataTables[] = {tabGPS,    tabDiesel, tabSys,      tabBitTag,
                                         tabByteTag, tabIntTag, tabFloatTag, tabJournalParam};

// Name, Notes, COMPort, BaudRate, ClearDevAfterRead and CardCode from six
// columns in a row, starting at `first`; a NULL column leaves its field.
void ReadDeviceFields(const Fb::Statement& statement, int first, CommonData::Device& device)
{
    statement.GetString(first, device.Name);
    statement.GetString(first + 1, device.Notes);
    statement.GetString(first + 2, device.COMPort);
    statement.GetInteger(first + 3, device.BaudRate);
    int32_t clear = 0;
    if (statement.GetInteger(first + 4, clear))
        device.ClearDevAfterRead = clear != 0;
    statement.GetInteger(first + 5, device.CardCode);
}

void BindDeviceFields(Fb::Statement& statement, int first, const CommonData::Device& device)
{
    statement.SetString(first, device.Name);
    statement.SetString(first + 1, device.Notes);
    statement.SetString(first + 2, device.COMPort);
    statement.SetInteger(first + 3, device.BaudRate);
    statement.SetBoolean(first + 4, device.ClearDevAfterRead);
    statement.SetInteger(first + 5, device.CardCode);
}

void TraceDeviceLine(Common::Tracing::TracingObjectImpl* tracer, const CommonData::Device& device)
{
    Trace(tracer, TraceDebug,
          "Устройство: номер: %d, название: %s, примечание: %s, COM порт: %s, скорость: %d, очищать устройство: %d",
          device.SN, device.Name.c_str(), device.Notes.c_str(), device.COMPort.c_str(), device.BaudRate,
          int(device.ClearDevAfterRead));
}

// A row of "select * from Device": the serial number and the six fields. The
// group column is not read, so Group stays empty.
CommonData::Device ReadListedDevice(const Fb::Statement& statement)
{
    CommonData::Device device;
    statement.GetInteger(1, device.SN);
    ReadDeviceFields(statement, 2, device);
    return device;
}

}  // namespace

// Every device belongs to a group when it is added: a device without a group
// name is refused.
bool DatabaseImpl::InsertDeviceRow(const CommonData::Device& device, Fb::Statement& statement)
{
    if (device.Group.empty())
        return false;
    statement.Prepare(kInsertDevice);
    statement.SetInteger(1, device.SN);
    BindDeviceFields(statement, 2, device);
    statement.SetString(8, device.Group);
    statement.Execute();
    return true;
}

// A group name that no group has gives the identifier 0, which the group
// foreign key refuses where the schema has it.
bool DatabaseImpl::UpdateDeviceRow(const CommonData::Device& device, Fb::Statement& statement)
{
    int32_t group = 0;
    if (!device.Group.empty()) {
        statement.Prepare(kSelectGroupId);
        statement.SetString(1, device.Group);
        statement.Execute();
        if (statement.Fetch())
            statement.GetInteger(1, group);
    }
    statement.Prepare(kUpdateDevice);
    BindDeviceFields(statement, 1, device);
    statement.SetInteger(7, group);
    statement.SetInteger(8, device.SN);
    statement.Execute();
    return true;
}

bool DatabaseImpl::DeleteDeviceRows(int sn, Fb::Statement& statement)
{
    for (enTableType table : kDeviceDataTables) {
        if (!TableExists(table))
            continue;
        statement.Prepare(std::string("delete from ") + TableName(table) + " where Device = ?");
        statement.SetInteger(1, sn);
        statement.Execute();
    }
    statement.Prepare("delete from Device where SN = ?");
    statement.SetInteger(1, sn);
    statement.Execute();
    return true;
}

bool DatabaseImpl::GetDevice(CommonData::Device& device)
{
    Lock lock(mutex_);
    Trace(this, TraceMessage, "Чтение устройства %d", device.SN);
    if (!CheckDatabaseObject() || !CheckTable(tabDevice, false))
        return false;
    return InTransaction(
        false,
        [&](Fb::Statement& statement) {
            statement.Prepare(kSelectDevice);
            statement.SetInteger(1, device.SN);
            statement.Execute();
            if (!statement.Fetch())
                return false;
            ReadDeviceFields(statement, 1, device);
            if (!statement.GetString(7, device.Group))
                device.Group.clear();
            Trace(this, TraceDebug,
                  "Устройство: номер: %d, название: %s, примечание: %s, COM порт: %s, скорость: %d, "
                  "очищать устройство: %d, код карты: %d",
                  device.SN, device.Name.c_str(), device.Notes.c_str(), device.COMPort.c_str(), device.BaudRate,
                  int(device.ClearDevAfterRead), device.CardCode);
            return true;
        },
        TraceFailure("Невозможно прочитать устройство"));
}

// One device row changed in a transaction of its own (or the caller's); a
// refusal and a failure are traced alike.
template <class Row>
bool DatabaseImpl::ChangeDevice(const char* failedText, Row&& row)
{
    return Guard(
        false,
        [&] {
            Operation operation(*this);
            operation.Start();
            if (!row(operation.Statement())) {
                Trace(this, TraceError, failedText);
                return false;
            }
            operation.Commit();
            return true;
        },
        TraceFailure(failedText));
}

bool DatabaseImpl::AddDevice(const CommonData::Device& device)
{
    Lock lock(mutex_);
    Trace(this, TraceMessage, "Добавление устройства %d", device.SN);
    if (!CheckDatabaseObject() || !CheckTable(tabDevice, true))
        return false;
    TraceDeviceLine(this, device);
    return ChangeDevice("Невозможно добавить устройство",
                        [&](Fb::Statement& statement) { return InsertDeviceRow(device, statement); });
}

bool DatabaseImpl::EditDevice(const CommonData::Device& device)
{
    Lock lock(mutex_);
    Trace(this, TraceMessage, "Редактирование устройства %d", device.SN);
    if (!CheckDatabaseObject())
        return false;
    TraceDeviceLine(this, device);
    return ChangeDevice("Невозможно редактировать устройство",
                        [&](Fb::Statement& statement) { return UpdateDeviceRow(device, statement); });
}

bool DatabaseImpl::RemoveDevice(int sn)
{
    Lock lock(mutex_);
    Trace(this, TraceMessage, "Удаление устройства %d", sn);
    if (!CheckDatabaseObject())
        return false;
    return ChangeDevice("Невозможно удалить устройство",
                        [&](Fb::Statement& statement) { return DeleteDeviceRows(sn, statement); });
}

// The whole vector in one transaction: the first device that cannot be
// changed ends the call, and without the caller's transaction none of the
// vector's changes remain.
template <class Row>
bool DatabaseImpl::ForEachDevice(const std::vector<CommonData::Device>& devices, Row&& row)
{
    if (!CheckDatabaseObject())
        return false;
    return Guard(
        false,
        [&] {
            Operation operation(*this);
            operation.Start();
            for (const CommonData::Device& device : devices)
                if (!row(device, operation.Statement()))
                    return false;
            operation.Commit();
            return true;
        },
        [](const std::exception&) {});
}

bool DatabaseImpl::AddDeviceList(const std::vector<CommonData::Device>& devices)
{
    Lock lock(mutex_);
    Trace(this, TraceMessage, "Добаление списка устройств");
    return ForEachDevice(devices, [this](const CommonData::Device& device, Fb::Statement& statement) {
        return InsertDeviceRow(device, statement);
    });
}

bool DatabaseImpl::EditDeviceList(const std::vector<CommonData::Device>& devices)
{
    Lock lock(mutex_);
    Trace(this, TraceMessage, "Редактирование списка устройств");
    return ForEachDevice(devices, [this](const CommonData::Device& device, Fb::Statement& statement) {
        return UpdateDeviceRow(device, statement);
    });
}

bool DatabaseImpl::RemoveDeviceList(const std::vector<CommonData::Device>& devices)
{
    Lock lock(mutex_);
    Trace(this, TraceMessage, "Удаление списка устройств");
    Trace(this, TraceDebug, "Количество элементов списка: %d", int(devices.size()));
    return ForEachDevice(devices, [this](const CommonData::Device& device, Fb::Statement& statement) {
        return DeleteDeviceRows(device.SN, statement);
    });
}

// Group is left empty in every listed device.
bool DatabaseImpl::GetDeviceList(std::vector<CommonData::Device>& devices)
{
    Lock lock(mutex_);
    Trace(this, TraceMessage, "Чтение списка устройств");
    devices.clear();
    if (!CheckDatabaseObject() || !CheckTable(tabDevice, false))
        return false;
    return InTransaction(
        false,
        [&](Fb::Statement& statement) {
            statement.Prepare("select * from Device");
            statement.Execute();
            while (statement.Fetch())
                devices.push_back(ReadListedDevice(statement));
            Trace(this, TraceDebug, "Количество элементов списка: %d", int(devices.size()));
            return true;
        },
        TraceFailure("Невозможно прочитать список устройств"));
}

// Only table Device is emptied: while a device still has rows in a data table
// or in JournalParam the foreign keys refuse, and nothing is deleted.
bool DatabaseImpl::ClearDevices()
{
    Lock lock(mutex_);
    Trace(this, TraceMessage, "Удаление всех устройств");
    if (!CheckDatabaseObject() || !CheckTable(tabDevice, false))
        return false;
    return InTransaction(
        false,
        [&](Fb::Statement& statement) {
            statement.Prepare("delete from Device");
            statement.Execute();
            return true;
        },
        [](const std::exception&) {});
}

// Appends to what the vector holds. The pseudo-group of all groups lists every
// device, also those without a group; a name shared by several groups lists
// the devices of each.
bool DatabaseImpl::GetGroupDeviceList(const std::string& group, std::vector<CommonData::Device>& devices)
{
    Lock lock(mutex_);
    if (!CheckDatabaseObject() || !CheckTable(tabObjectGroup, true))
        return false;
    return InTransaction(
        false,
        [&](Fb::Statement& statement) {
            if (group == AllGroupsName) {
                statement.Prepare("select * from Device");
            } else {
                statement.Prepare(
                    "select * from Device where ObjectGroup in (select id from ObjectGroup where name=?)");
                statement.SetString(1, group);
            }
            statement.Execute();
            while (statement.Fetch())
                devices.push_back(ReadListedDevice(statement));
            return true;
        },
        TraceFailure("Невозможно чтение списка объектов группы"));
}

}  // namespace Vaultra
