/*
 * Implements the database back-end by forwarding each supported operation as a request to a remote
 * service object reached over CORBA. Every request runs through Call, which marks a call in
 * flight, re-resolves the service first if an earlier request was lost on the way, takes the
 * instance lock, settles any rollback still owed, and only then runs the request, turning a CORBA
 * exception into a traced failure value. Record readers and writers share templates that convert
 * between local records and wire sequences, with a time filter built from optional begin and end
 * pointers. A transaction keeps the instance lock from StartTransaction until CommitTransaction or
 * RollbackTransaction, a failed start or commit leaves a rollback to be sent, and a few operations
 * answer false or 0 without any request.
 */
#include "database/remote/corba/DatabaseCORBAImpl.h"

#include <exception>
#include <utility>

#include "database/FailureReason.h"
#include "database/remote/common/CallsInFlight.h"
#include "database/remote/common/TimeFilter.h"
#include "database/remote/corba/CorbaException.h"
#include "database/remote/corba/CorbaRecords.h"

namespace Vaultra {

using namespace Corba;
using Common::Tracing::Trace;
using Common::Tracing::TraceDebug;
using Common::Tracing::TraceError;
using Common::Tracing::TraceMessage;

namespace {

// The wire carries both times always; an open side travels as the edge of
// what the system stores.
bool ToWireFilter(const CommonData::DateTime* begin, const CommonData::DateTime* end, Wire::DateTime& beginDt,
                  Wire::DateTime& endDt)
{
    // Both wire times are filled whether or not filter.use is set, so the service always receives
    // defined values; the return alone tells it whether to apply them.
    Remote::TimeFilter filter = Remote::MakeTimeFilter(begin, end);
    ToIDL(filter.begin, beginDt);
    ToIDL(filter.end, endDt);
    return filter.use;
}

}  // namespace

// The base gets an empty string; the key this instance reports is stored separately through
// SetInstanceKey.
DatabaseCORBAImpl::DatabaseCORBAImpl() : DatabaseBackend("") {}

DatabaseCORBAImpl::~DatabaseCORBAImpl() noexcept
{
    // The reference goes before the close notification, which may destroy the
    // ORB that carries it.
    remote_ = DBService::IDatabase::_nil();
    NotifyClose();
}

void DatabaseCORBAImpl::SetInstanceKey(const std::string& key)
{
    instanceKey_ = key;
}

void DatabaseCORBAImpl::GetInstanceKey(std::string& key)
{
    key = instanceKey_;
}

void DatabaseCORBAImpl::SetRemote(DBService::IDatabase_ptr remote)
{
    // Assigning to the _var releases the reference remote_ held before, so a second SetRemote does
    // not keep the first object.
    remote_ = DBService::IDatabase::_duplicate(remote);
}

// The order of steps matters: the lost-reference lookup runs before the lock, since LookUpAgain
// takes the lock itself only for the swap; then the lock; then any owed rollback; then the body.
// When the lock is not obtained or the owed rollback is not settled, failed comes back and nothing
// is sent.
template <class Result, class Body>
Result DatabaseCORBAImpl::Call(Result failed, Body&& body, bool* refused)
{
    // A cancel reaches the lookup too, and the wait for another thread's
    // transaction.
    Remote::CallInFlight inFlight;
    LookUpIfLost();
    // The lock is recursive, so a thread that already holds it for its own transaction passes
    // straight through; any other thread waits here until that transaction ends or the wait is
    // cancelled.
    Remote::InstanceLock::ForCall lock(mutex_, this);
    if (!lock)
        return failed;
    // Never inside a transaction the service may still hold open.
    if (!owedRollback_.Settle([this] { return RollbackAnswered(); }))
        return failed;
    try {
        return body();
    } catch (const CORBA::Exception& error) {
        // A cancelled call adds its own trace line, but the exception is otherwise handled like
        // any other: traced, handed to FailureReason and checked for loss and refusal.
        if (Remote::CallInFlight::Cancelled())
            Trace(this, TraceError, "Запрос к сервису прерван");
        Trace(this, TraceError, "Исключение CORBA: %s", ExceptionText(error).c_str());
        FailureReason::Keep(ExceptionText(error));
        // Marks the reference as possibly stale, so the next Call runs LookUpIfLost before its
        // request.
        if (LostOnTheWay(error))
            lost_ = true;
        // refused is written only here; after a non-CORBA exception, or when the lock or owed
        // rollback stops the call, it keeps whatever the caller put there.
        if (refused)
            *refused = AnsweredByService(error);
    } catch (...) {
        // A non-CORBA exception is only traced: it keeps no failure reason and leaves lost_ and
        // refused untouched.
        Trace(this, TraceError, "Неизвестное исключение");
    }
    return failed;
}

// Connection

void DatabaseCORBAImpl::SetLookup(ServiceLookup lookup)
{
    // lookup_ is read by LookUpAgain without the instance lock, which is why it has to be in place
    // before other threads use the instance.
    lookup_ = std::move(lookup);
}

// The service may have moved since the reference was taken: what the naming
// service names now is asked for first.
bool DatabaseCORBAImpl::Connect(const char* server, const char* database, const char* user, const char* password,
                                bool)
{
    // One call: a cancel during the lookup ends the check as well.
    Remote::CallInFlight inFlight;
    // The result is ignored: with no lookup, or a nil answer, the check runs with the current
    // reference. LookUpAgain also clears lost_, so the check's own Call does not look up a second
    // time.
    LookUpAgain();
    // connected_ takes only the final answer of the check, which may itself have looked the
    // service up once more and asked again.
    const bool answered = static_cast<IDatabase*>(this)->CheckConnection(server, database, user, password);
    connected_ = answered;
    return answered;
}

// Others may hold the instance too: their requests go on through the same
// reference.
void DatabaseCORBAImpl::Disconnect()
{
    // No request is sent and remote_ is kept; only IsConnected changes, and later requests still
    // go out through the same reference.
    connected_ = false;
}

// A service that does not answer may have moved (a new port, a new object):
// it is looked up again and asked once more, for every holder of the instance.
bool DatabaseCORBAImpl::CheckConnection(const char* server, const char*, const char*, const char*)
{
    // A null server becomes an empty string so that the traces and Answers always get a valid C
    // string.
    const char* name = server ? server : "";
    Trace(this, TraceMessage, "Проверка связи с базой данных %s", name);
    // One call: a cancelled check looks nothing up and asks nothing again.
    Remote::CallInFlight inFlight;
    // At most two requests: if the first Answers fails and the call was not cancelled, the service
    // is looked up, and only a lookup that yields a new reference leads to the second Answers. For
    // instance, a failed first ask followed by a nil lookup gives false after one request.
    return Answers(name) || (!Remote::CallInFlight::Cancelled() && LookUpAgain() && Answers(name));
}

bool DatabaseCORBAImpl::Answers(const char* server)
{
    // Any reply counts as an answer: the body returns true even when GetDevice returns false,
    // which is only traced. False comes only from Call's failure path, that is an exception or a
    // call stopped before the request.
    return Call(false, [&] {
        Wire::Device_var device;
        if (!remote_->GetDevice(device.out()))
            Trace(this, TraceError, "Невозможно связаться с базой данных %s", server);
        return true;
    });
}

// The lookup asks the naming service without the instance's lock, so that
// the instance's other holders are not held up by it.
bool DatabaseCORBAImpl::LookUpAgain()
{
    // The flag is cleared at once, whatever follows; a missing lookup or a nil answer leaves it
    // cleared, and wasLost keeps the old value only for the case below that puts it back.
    const bool wasLost = lost_.exchange(false);
    if (!lookup_)
        return false;
    Remote::CallInFlight inFlight;
    // The _var takes over the reference the lookup returns and releases it if it is not passed on
    // to remote_.
    DBService::IDatabase_var found = lookup_();
    if (CORBA::is_nil(found))
        return false;
    // The lock guards only the swap of remote_, not the naming-service query above it.
    Remote::InstanceLock::ForCall lock(mutex_, this);
    if (!lock) {
        // Cancelled while another thread's transaction held the lock: the
        // next call looks the service up again, as it was to.
        if (wasLost)
            lost_ = true;
        return false;
    }
    // _retn passes the reference to remote_ without a further duplicate, and the assignment
    // releases the reference remote_ held before.
    remote_ = found._retn();
    return true;
}

void DatabaseCORBAImpl::LookUpIfLost()
{
    // Only reads the flag; LookUpAgain does the clearing.
    if (lost_)
        LookUpAgain();
}

bool DatabaseCORBAImpl::IsConnected()
{
    // Reflects only Connect and Disconnect: a failed request never changes it.
    return connected_;
}

void DatabaseCORBAImpl::GetConnectionInfo(std::string& server, std::string& database, std::string& user)
{
    // The server reported is the instance key, not the name passed to Connect; database and user
    // are always returned empty.
    server = instanceKey_;
    database.clear();
    user.clear();
}

// Devices

void DatabaseCORBAImpl::TraceDevice(const CommonData::Device& device)
{
    Trace(this, TraceDebug, "Устройство: номер: %d, название: %s, примечание: %s, COM порт: %s, скорость: %d",
          device.SN, device.Name.c_str(), device.Notes.c_str(), device.COMPort.c_str(), device.BaudRate);
}

// The remote GetDevice takes no serial number, so the device is taken from
// the remote list by its own.
bool DatabaseCORBAImpl::GetDevice(CommonData::Device& device)
{
    // device.SN is the input: the whole remote list is fetched and scanned, the first entry with
    // that serial number overwrites device, and with no match or a failed list call device stays
    // as it was and the result is false.
    Trace(this, TraceMessage, "Чтение устройства %d", device.SN);
    return Call(false, [&] {
        Wire::DeviceList_var devices;
        if (remote_->GetDeviceList(devices.out())) {
            for (CORBA::ULong i = 0; i < devices->length(); ++i) {
                if (devices[i].SN != device.SN)
                    continue;
                FromIDL(devices[i], device);
                TraceDevice(device);
                return true;
            }
        }
        Trace(this, TraceError, "Невозможно прочитать устройство");
        return false;
    });
}

// Shared by AddDevice and EditDevice: startText is formatted with the device's serial number, and
// remote gets the wire form and decides the result by its bool reply; exceptions are left to Call.
template <class Remote>
bool DatabaseCORBAImpl::SendDevice(const CommonData::Device& device, const char* startText, const char* failedText,
                                   Remote&& remote)
{
    Trace(this, TraceMessage, startText, device.SN);
    TraceDevice(device);
    return Call(false, [&] {
        Wire::Device wire;
        ToIDL(device, wire);
        if (remote(wire))
            return true;
        Trace(this, TraceError, failedText);
        return false;
    });
}

bool DatabaseCORBAImpl::AddDevice(const CommonData::Device& device)
{
    return SendDevice(device, "Добавление устройства %d", "Невозможно добавить устройство",
                      [&](const Wire::Device& wire) { return remote_->AddDevice(wire); });
}

bool DatabaseCORBAImpl::EditDevice(const CommonData::Device& device)
{
    return SendDevice(device, "Редактирование устройства %d", "Невозможно редактировать устройство",
                      [&](const Wire::Device& wire) { return remote_->EditDevice(wire); });
}

bool DatabaseCORBAImpl::RemoveDevice(int sn)
{
    Trace(this, TraceMessage, "Удаление устройства %d", sn);
    return Call(false, [&] {
        // sn goes out as CORBA::ULong, so a negative value converts modulo 2^32; -1, for example,
        // is sent as 4294967295.
        if (remote_->RemoveDevice(static_cast<CORBA::ULong>(sn)))
            return true;
        Trace(this, TraceError, "Невозможно удалить устройство");
        return false;
    });
}

bool DatabaseCORBAImpl::GetDeviceList(std::vector<CommonData::Device>& devices)
{
    Trace(this, TraceMessage, "Чтение списка устройств");
    return Call(false, [&] {
        Wire::DeviceList_var list;
        // On failure devices keeps its previous contents, since nothing is converted into it.
        if (!remote_->GetDeviceList(list.out())) {
            Trace(this, TraceError, "Невозможно прочитать список устройств");
            return false;
        }
        // What the wire does not carry is set plainly: no clearing, no card,
        // no group.
        FromIDL(list.in(), devices);
        Trace(this, TraceDebug, "Количество элементов списка: %d", static_cast<int>(devices.size()));
        return true;
    });
}

// This and the three bulk operations after it return false at once, with no request and no trace.
bool DatabaseCORBAImpl::AddDeviceList(const std::vector<CommonData::Device>&)
{
    return false;
}

bool DatabaseCORBAImpl::EditDeviceList(const std::vector<CommonData::Device>&)
{
    return false;
}

bool DatabaseCORBAImpl::RemoveDeviceList(const std::vector<CommonData::Device>&)
{
    return false;
}

bool DatabaseCORBAImpl::ClearDevices()
{
    return false;
}

// Record readers

template <class ListVar, class Record, class Remote>
bool DatabaseCORBAImpl::ReadList(int sn, std::vector<Record>& records, const DateTime* begin, const DateTime* end,
                                 bool checkCollisions, Collisions& collisions, const char* startText,
                                 const char* failedText, Remote&& remote)
{
    // The remote callable receives, in order, the list out-parameter, checkCollisions, the
    // collision spans out-parameter, the filter flag and the two wire times; records and
    // collisions are converted only after it returns true, so a false reply leaves both as the
    // caller passed them.
    Trace(this, TraceMessage, startText, sn);
    return Call(false, [&] {
        Wire::DateTime beginDt;
        Wire::DateTime endDt;
        bool useFilter = ToWireFilter(begin, end, beginDt, endDt);
        ListVar list;
        Wire::CollisionIntervals_var spans;
        if (!remote(list.out(), checkCollisions, spans.out(), useFilter, beginDt, endDt)) {
            Trace(this, TraceError, failedText, sn);
            return false;
        }
        FromIDL(list.in(), records);
        FromIDL(spans.in(), collisions);
        Trace(this, TraceDebug, "Количество прочитанных элементов: %d", static_cast<int>(records.size()));
        return true;
    });
}

// Builds a lambda that calls the named remote operation with the fixed leading arguments, then
// whatever the helper passes. It captures by reference, so remote_ is read when the helper runs it
// inside Call, after any lookup has replaced the reference. Example:
// VAULTRA_REMOTE(GetSysDataList, sn) called with (list, check, spans, use, b, e) sends
// GetSysDataList(sn, list, check, spans, use, b, e).
#define VAULTRA_REMOTE(operation, ...) \
    [&](auto&&... rest) { return remote_->operation(__VA_ARGS__, std::forward<decltype(rest)>(rest)...); }

bool DatabaseCORBAImpl::GetGPSDataList(int sn, const DateTime* begin, const DateTime* end, bool checkCollisions,
                                       Collisions& collisions)
{
    // Reads into a local vector through the overload below, then hands each record to
    // EmitReadGPSData with its own Time. The callbacks run only after the whole list has been
    // read, and a failed read emits nothing.
    std::vector<CommonData::GPSData> records;
    if (!GetGPSDataList(sn, records, begin, end, checkCollisions, collisions))
        return false;
    for (auto& record : records)
        EmitReadGPSData(record.Time, record);
    return true;
}

bool DatabaseCORBAImpl::GetGPSDataList(int sn, std::vector<CommonData::GPSData>& records, const DateTime* begin,
                                       const DateTime* end, bool checkCollisions, Collisions& collisions)
{
    return ReadList<Wire::GPSDataList_var>(sn, records, begin, end, checkCollisions, collisions,
                                           "Чтение GPS данных устройства: %d",
                                           "Невозможно прочитать GPS данные устройства: %d",
                                           VAULTRA_REMOTE(GetGPSDataList, static_cast<CORBA::ULong>(sn)));
}

bool DatabaseCORBAImpl::GetSysDataList(int sn, std::vector<CommonData::SysData>& records, const DateTime* begin,
                                       const DateTime* end, bool checkCollisions, Collisions& collisions)
{
    return ReadList<Wire::SysDataList_var>(sn, records, begin, end, checkCollisions, collisions,
                                           "Чтение системных данных устройства: %d",
                                           "Невозможно прочитать системные данные устройства: %d",
                                           VAULTRA_REMOTE(GetSysDataList, static_cast<CORBA::ULong>(sn)));
}

bool DatabaseCORBAImpl::GetDieselDataList(int sn, unsigned short number, std::vector<CommonData::DieselData>& records,
                                          const DateTime* begin, const DateTime* end, bool checkCollisions,
                                          Collisions& collisions)
{
    // The diesel number travels as a CORBA::Short, while the tag readers below pass their int
    // number as it is.
    return ReadList<Wire::DieselDataList_var>(
        sn, records, begin, end, checkCollisions, collisions, "Чтение данных дизеля устройства: %d",
        "Невозможно прочитать данные дизеля устройства: %d",
        VAULTRA_REMOTE(GetDieselDataList, static_cast<CORBA::ULong>(sn), static_cast<CORBA::Short>(number)));
}

bool DatabaseCORBAImpl::GetBitTagList(int sn, int number, std::vector<CommonData::BitTag>& records,
                                      const DateTime* begin, const DateTime* end, bool checkCollisions,
                                      Collisions& collisions)
{
    return ReadList<Wire::BitTagList_var>(sn, records, begin, end, checkCollisions, collisions,
                                          "Чтение битовых тэгов устройства: %d",
                                          "Невозможно прочитать битовые тэги устройства: %d",
                                          VAULTRA_REMOTE(GetBitTagList, static_cast<CORBA::ULong>(sn), number));
}

bool DatabaseCORBAImpl::GetByteTagList(int sn, int number, std::vector<CommonData::ByteTag>& records,
                                       const DateTime* begin, const DateTime* end, bool checkCollisions,
                                       Collisions& collisions)
{
    return ReadList<Wire::ByteTagList_var>(sn, records, begin, end, checkCollisions, collisions,
                                           "Чтение байтовых тэгов устройства: %d",
                                           "Невозможно прочитать байтовые тэги устройства: %d",
                                           VAULTRA_REMOTE(GetByteTagList, static_cast<CORBA::ULong>(sn), number));
}

bool DatabaseCORBAImpl::GetIntTagList(int sn, int number, std::vector<CommonData::IntTag>& records,
                                      const DateTime* begin, const DateTime* end, bool checkCollisions,
                                      Collisions& collisions)
{
    return ReadList<Wire::IntTagList_var>(sn, records, begin, end, checkCollisions, collisions,
                                          "Чтение целых тэгов устройства: %d",
                                          "Невозможно прочитать целые тэги устройства: %d",
                                          VAULTRA_REMOTE(GetIntTagList, static_cast<CORBA::ULong>(sn), number));
}

bool DatabaseCORBAImpl::GetFloatTagList(int sn, int number, std::vector<CommonData::FloatTag>& records,
                                        const DateTime* begin, const DateTime* end, bool checkCollisions,
                                        Collisions& collisions)
{
    return ReadList<Wire::FloatTagList_var>(sn, records, begin, end, checkCollisions, collisions,
                                            "Чтение вещественных тэгов устройства: %d",
                                            "Невозможно прочитать вещественные тэги устройства: %d",
                                            VAULTRA_REMOTE(GetFloatTagList, static_cast<CORBA::ULong>(sn), number));
}

// Record writers

template <class Sequence, class Record, class Remote>
bool DatabaseCORBAImpl::WriteList(int sn, const std::vector<Record>& records, const char* startText,
                                  const char* failedText, Remote&& remote)
{
    // The count is traced before the request, so it appears even when the call then fails; an
    // empty vector still sends an empty sequence. Sequence is the wire sequence itself rather than
    // a _var, as it is built here and passed in.
    Trace(this, TraceMessage, startText, sn);
    Trace(this, TraceDebug, "Количество элементов списка: %d", static_cast<int>(records.size()));
    return Call(false, [&] {
        Sequence list;
        ToIDL(records, list);
        if (remote(list))
            return true;
        Trace(this, TraceError, failedText, sn);
        return false;
    });
}

bool DatabaseCORBAImpl::AddGPSDataList(int sn, const std::vector<CommonData::GPSData>& records)
{
    return WriteList<Wire::GPSDataList>(sn, records, "Добавление GPS данных устройства: %d",
                                        "Невозможно добавление GPS данных устройства: %d",
                                        VAULTRA_REMOTE(AddGPSDataList, static_cast<CORBA::ULong>(sn)));
}

bool DatabaseCORBAImpl::AddSysDataList(int sn, const std::vector<CommonData::SysData>& records)
{
    return WriteList<Wire::SysDataList>(sn, records, "Добавление системных данных устройства: %d",
                                        "Невозможно добавление системных данных устройства: %d",
                                        VAULTRA_REMOTE(AddSysDataList, static_cast<CORBA::ULong>(sn)));
}

bool DatabaseCORBAImpl::AddDieselDataList(int sn, const std::vector<CommonData::DieselData>& records)
{
    return WriteList<Wire::DieselDataList>(sn, records, "Добавление данных дизеля устройства: %d",
                                           "Невозможно добавление данных дизеля устройства: %d",
                                           VAULTRA_REMOTE(AddDieselDataList, static_cast<CORBA::ULong>(sn)));
}

bool DatabaseCORBAImpl::AddBitTagList(int sn, const std::vector<CommonData::BitTag>& records)
{
    return WriteList<Wire::BitTagList>(sn, records, "Добавление битовых тэгов устройства: %d",
                                       "Невозможно добавление битовых тэгов устройства: %d",
                                       VAULTRA_REMOTE(AddBitTagList, static_cast<CORBA::ULong>(sn)));
}

bool DatabaseCORBAImpl::AddByteTagList(int sn, const std::vector<CommonData::ByteTag>& records)
{
    return WriteList<Wire::ByteTagList>(sn, records, "Добавление байтовых тэгов устройства: %d",
                                        "Невозможно добавление байтовых тэгов устройства: %d",
                                        VAULTRA_REMOTE(AddByteTagList, static_cast<CORBA::ULong>(sn)));
}

bool DatabaseCORBAImpl::AddIntTagList(int sn, const std::vector<CommonData::IntTag>& records)
{
    return WriteList<Wire::IntTagList>(sn, records, "Добавление целых тэгов устройства: %d",
                                       "Невозможно добавление целых тэгов устройства: %d",
                                       VAULTRA_REMOTE(AddIntTagList, static_cast<CORBA::ULong>(sn)));
}

bool DatabaseCORBAImpl::AddFloatTagList(int sn, const std::vector<CommonData::FloatTag>& records)
{
    return WriteList<Wire::FloatTagList>(sn, records, "Добавление вещественных тэгов устройства: %d",
                                         "Невозможно добавление вещественных тэгов устройства: %d",
                                         VAULTRA_REMOTE(AddFloatTagList, static_cast<CORBA::ULong>(sn)));
}

// Journal bookkeeping

// False after an exception: the service's value is unknown.
template <class Remote>
bool DatabaseCORBAImpl::ReadValue(int sn, const char* startText, Remote&& remote, int& value)
{
    // value is written only when the request returns; after an exception or a stopped call it
    // keeps the caller's value.
    Trace(this, TraceMessage, startText, sn);
    return Call(false, [&] {
        int read = remote(static_cast<CORBA::ULong>(sn));
        Trace(this, TraceDebug, "Значение : %d", read);
        value = read;
        return true;
    });
}

template <class Remote>
void DatabaseCORBAImpl::WriteValue(int sn, int value, const char* startText, Remote&& remote)
{
    // Returns nothing: a failed write is traced inside Call, but the caller cannot tell it
    // happened.
    Trace(this, TraceMessage, startText, sn);
    Trace(this, TraceDebug, "Значение : %d", value);
    Call(false, [&] {
        remote(static_cast<CORBA::ULong>(sn), value);
        return true;
    });
}

// Unlike VAULTRA_REMOTE it fixes no arguments, so ReadValue and WriteValue supply the serial
// number and the value themselves.
#define VAULTRA_REMOTE_ANY(operation) \
    [&](auto&&... args) { return remote_->operation(std::forward<decltype(args)>(args)...); }

bool DatabaseCORBAImpl::GetFramePtr(int sn, int& value)
{
    return ReadValue(sn, "Чтение указателя фрейма устройства: %d", VAULTRA_REMOTE_ANY(GetFramePtr), value);
}

void DatabaseCORBAImpl::SetFramePtr(int sn, int value)
{
    WriteValue(sn, value, "Запись указателя фрейма устройства: %d", VAULTRA_REMOTE_ANY(SetFramePtr));
}

bool DatabaseCORBAImpl::GetRotationCount(int sn, int& value)
{
    return ReadValue(sn, "Чтение количества ротаций устройства: %d", VAULTRA_REMOTE_ANY(GetRotationCount), value);
}

void DatabaseCORBAImpl::SetRotationCount(int sn, int value)
{
    WriteValue(sn, value, "Запись количества ротаций устройства: %d", VAULTRA_REMOTE_ANY(SetRotationCount));
}

bool DatabaseCORBAImpl::GetSessionID(int sn, int& value)
{
    return ReadValue(sn, "Чтение номера сессии устройства: %d", VAULTRA_REMOTE_ANY(GetSessionID), value);
}

void DatabaseCORBAImpl::SetSessionID(int sn, int value)
{
    WriteValue(sn, value, "Запись номера сессии устройства: %d", VAULTRA_REMOTE_ANY(SetSessionID));
}

// Table utilities. ObjectGroup has no wire number: nothing is asked for it.

int DatabaseCORBAImpl::GetRowCount(enTableType table, int sn, unsigned short number)
{
    // A table type with no wire number gives 0 without a request, the same value a failed request
    // gives, so callers cannot tell these apart by the result.
    Trace(this, TraceMessage, "Чтение чтение количества строк таблицы: %s, устройства: %d", TableName(table), sn);
    Wire::enTableType wireTable;
    if (!ToIDLTableType(table, wireTable))
        return 0;
    return Call(0, [&] {
        int value = remote_->GetRowCount(wireTable, static_cast<CORBA::ULong>(sn), static_cast<CORBA::Short>(number));
        Trace(this, TraceDebug, "Значение : %d", value);
        return value;
    });
}

// No request is made; the count is always 0.
int DatabaseCORBAImpl::GetDieselCount(int)
{
    return 0;
}

void DatabaseCORBAImpl::GetDieselNumbers(int sn, std::list<unsigned char>& numbers)
{
    Trace(this, TraceMessage, "Чтение номеров дизелей устройства: %d", sn);
    // Cleared before the request, so a failed call leaves the caller with an empty list; the
    // remote call's return value is not used.
    numbers.clear();
    Call(false, [&] {
        Wire::CharSeq_var received;
        remote_->GetDieselNumbers(static_cast<CORBA::ULong>(sn), received.out());
        FromIDL(received.in(), numbers);
        return true;
    });
}

bool DatabaseCORBAImpl::ClearTable(enTableType table, int sn, unsigned short number, unsigned short lParam,
                                   DateTime* begin, DateTime* end)
{
    Trace(this, TraceMessage, "Удаление всех записей таблицы: %s, устройства: %d", TableName(table), sn);
    Wire::enTableType wireTable;
    // Unlike GetDataTimeRange, a null begin or end is allowed here: ToWireFilter treats it as an
    // open side, so the clearing may cover only part of the table.
    if (!ToIDLTableType(table, wireTable))
        return false;
    return Call(false, [&] {
        Wire::DateTime beginDt;
        Wire::DateTime endDt;
        bool useFilter = ToWireFilter(begin, end, beginDt, endDt);
        if (remote_->ClearTable(wireTable, static_cast<CORBA::ULong>(sn), static_cast<CORBA::Short>(number),
                                static_cast<CORBA::Short>(lParam), useFilter, beginDt, endDt))
            return true;
        Trace(this, TraceError, "Невозможно удаление всех записей таблицы: %s, устройства: %d", TableName(table), sn);
        return false;
    });
}

bool DatabaseCORBAImpl::TableDataExist(enTableType table, int sn, unsigned short number, unsigned short lParam)
{
    Trace(this, TraceMessage, "Проверка наличия данных таблицы: %s, устройства: %d", TableName(table), sn);
    Wire::enTableType wireTable;
    if (!ToIDLTableType(table, wireTable))
        return false;
    // False means either no data or a failed request; the result alone does not separate them.
    return Call(false, [&] {
        return static_cast<bool>(remote_->TableDataExist(wireTable, static_cast<CORBA::ULong>(sn),
                                                         static_cast<CORBA::Short>(number),
                                                         static_cast<CORBA::Short>(lParam)));
    });
}

bool DatabaseCORBAImpl::GetDataTimeRange(int sn, enTableType table, DateTime* begin, DateTime* end)
{
    Trace(this, TraceMessage, "Чтение даты начала и даты окончания данных таблицы: %s, устройства: %d",
          TableName(table), sn);
    Wire::enTableType wireTable;
    // Both pointers are required here; a null one, or a table type with no wire number, gives
    // false without a request.
    if (!begin || !end || !ToIDLTableType(table, wireTable))
        return false;
    return Call(false, [&] {
        // Value-initialised, and copied to the caller only when the service returns true, so a
        // refusal leaves *begin and *end untouched.
        Wire::DateTime first{};
        Wire::DateTime last{};
        if (!remote_->GetDataTimeRange(static_cast<CORBA::ULong>(sn), wireTable, first, last))
            return false;
        FromIDL(first, *begin);
        FromIDL(last, *end);
        return true;
    });
}

// The caller's transaction

bool DatabaseCORBAImpl::StartTransaction()
{
    // A cancel of the start reaches its rollback too.
    Remote::CallInFlight inFlight(Remote::CallKind::Write);
    // Taken here and kept until CommitTransaction or RollbackTransaction, so
    // that other threads wait instead of joining the service's transaction.
    // A start cancelled while another thread's transaction holds it has sent
    // nothing, and owes nothing.
    if (!mutex_.LockForCall(this)) {
        Trace(this, TraceError, "Невозможно начать транзакцию");
        return false;
    }
    Trace(this, TraceMessage, "Старт транзакции");
    // Call takes the recursive lock once more for the request, and it also settles a rollback
    // still owed before sending the start.
    bool started = Call(false, [&] {
        remote_->StartTransaction();
        return true;
    });
    if (!started) {
        Trace(this, TraceError, "Невозможно начать транзакцию");
        // The reply may be what was lost, with the service's transaction
        // started: end it, so that no later call joins it unawares.
        if (!transactionLockHeld_)
            owedRollback_.SendUnlessCancelled([this] { return RollbackAnswered(); });
    }
    // Only a start by a thread with no transaction keeps the lock. A repeated start while
    // transactionLockHeld_ is already set is still sent, but gives back the lock it took at the
    // top and returns its own result, so the flag keeps marking a single held transaction.
    if (started && !transactionLockHeld_) {
        transactionLockHeld_ = true;
        return true;
    }
    mutex_.unlock();
    return started;
}

bool DatabaseCORBAImpl::CommitTransaction()
{
    Remote::CallInFlight inFlight(Remote::CallKind::Write);
    // Cancelled while another thread's transaction held the lock: this thread
    // has none to commit, nor a rollback to owe.
    Remote::InstanceLock::ForCall lock(mutex_, this);
    if (!lock) {
        Trace(this, TraceError, "Невозможно применить транзакцию");
        return false;
    }
    Trace(this, TraceMessage, "Применение транзакции");
    // Sent even when this thread never started a transaction; the service's reply alone decides
    // committed.
    bool committed = Call(false, [&] {
        remote_->CommitTransaction();
        return true;
    });
    if (!committed) {
        // The service may still hold the transaction open: end it, so that
        // nothing of it is read back or committed later.
        Trace(this, TraceError, "Невозможно применить транзакцию");
        owedRollback_.SendUnlessCancelled([this] { return RollbackAnswered(); });
    }
    // The lock is given back whether or not the commit succeeded; with no transaction held the
    // flag is false and this does nothing.
    ReleaseTransactionLock();
    return committed;
}

void DatabaseCORBAImpl::RollbackTransaction()
{
    // As a commit: a cancel ends the wait for another thread's transaction.
    Remote::CallInFlight inFlight(Remote::CallKind::Write);
    Remote::InstanceLock::ForCall lock(mutex_, this);
    if (!lock)
        return;
    // Unlike the failure paths of StartTransaction and CommitTransaction, which use
    // SendUnlessCancelled, the explicit rollback uses Send. It runs even without a held
    // transaction, in which case the release after it does nothing.
    RollbackRemote();
    ReleaseTransactionLock();
}

void DatabaseCORBAImpl::RollbackRemote()
{
    owedRollback_.Send([this] { return RollbackAnswered(); });
}

Remote::RollbackReply DatabaseCORBAImpl::RollbackAnswered()
{
    Trace(this, TraceMessage, "Откат транзакции");
    bool refused = false;
    // Three outcomes: Done when the request returned, Refused when a CORBA exception was the
    // service's own answer, and None otherwise, which covers a CORBA failure the service did not
    // answer, a non-CORBA exception and a call stopped before sending, since refused starts false.
    const bool done = Call(
        false,
        [&] {
            remote_->RollbackTransaction();
            return true;
        },
        &refused);
    if (done)
        return Remote::RollbackReply::Done;
    return refused ? Remote::RollbackReply::Refused : Remote::RollbackReply::None;
}

// Only the thread that holds the mutex for the transaction gets here while it
// is held, since every caller holds the mutex itself.
void DatabaseCORBAImpl::ReleaseTransactionLock()
{
    // Without the flag, a commit or rollback made with no transaction held would unlock a lock
    // this thread never kept for one.
    if (!transactionLockHeld_)
        return;
    transactionLockHeld_ = false;
    mutex_.unlock();
}

// Operations the service does not offer

bool DatabaseCORBAImpl::GetCurrentGPSData(int, CommonData::GPSData&)
{
    // This and every operation below return false with no request and no trace, leaving any output
    // argument untouched.
    return false;
}

bool DatabaseCORBAImpl::ReservedOperation(int, int)
{
    return false;
}

bool DatabaseCORBAImpl::GetGroup(CommonData::DeviceGroup&)
{
    return false;
}

bool DatabaseCORBAImpl::GetGroupList(std::vector<CommonData::DeviceGroup>&)
{
    return false;
}

bool DatabaseCORBAImpl::AddGroup(const CommonData::DeviceGroup&)
{
    return false;
}

bool DatabaseCORBAImpl::RemoveGroup(const std::string&)
{
    return false;
}

bool DatabaseCORBAImpl::RenameGroup(const std::string&, const std::string&)
{
    return false;
}

bool DatabaseCORBAImpl::GetGroupDeviceList(const std::string&, std::vector<CommonData::Device>&)
{
    return false;
}

}  // namespace Vaultra
