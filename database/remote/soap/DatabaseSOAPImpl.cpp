/*
 * Implements the database backend over a SOAP service proxy. Each operation traces its start,
 * fills the request and reads the response through Call with two lambdas, then turns the call's
 * Outcome and the service's result flag into the interface's bool or value. The constructor sets
 * up the proxy's context: namespaces, UTF-8 mode, limits and the cancel hook. SetEndpoint gives
 * the URL, and prepares TLS only for https. mutex_ guards the URL and the limits, and
 * StartTransaction holds it across a transaction until commit or rollback releases it; a failed
 * start or commit sends a rollback through owedRollback_. Several list, group and count operations
 * return fixed values without calling the service.
 */
#include "database/remote/soap/DatabaseSOAPImpl.h"

#include <mutex>

#include "common/Cp1251.h"
#include "common/Credentials.h"
#include "database/remote/common/CallsInFlight.h"
#include "database/remote/common/TimeFilter.h"
#include "database/remote/soap/SoapCall.h"
#include "database/remote/soap/SoapCancel.h"
#include "database/remote/soap/SoapRecords.h"
#include "database/remote/soap/TlsTrust.h"

namespace Vaultra {

using namespace Common::Tracing;

namespace {

// Only the first six characters are compared, and the comparison is case-sensitive, so an empty or
// shorter URL is not https and neither is "HTTPS:".
bool IsHttps(const std::string& url)
{
    return url.compare(0, 6, "https:") == 0;
}

}  // namespace

// namespaces_ is built in the initializer list, before the body hands its Entries() to the
// context.
DatabaseSOAPImpl::DatabaseSOAPImpl() : DatabaseBackend("SOAP"), namespaces_(Soap::ServiceNamespace())
{
    // When the proxy has no context, every setting below is skipped.
    if (proxy_.soap) {
        soap_set_namespaces(proxy_.soap, namespaces_.Entries());
        // Texts are converted to and from UTF-8 here, never by the runtime.
        soap_set_mode(proxy_.soap, SOAP_C_UTFSTRING);
        // These are the default limits; SetLimits may replace them later, under the mutex.
        Soap::ApplyLimits(proxy_.soap, Soap::SoapLimits());
        Soap::LetCancelReach(proxy_.soap);
    }
}

// The destructor is noexcept, so anything NotifyClose throws would end the process; it is caught
// and dropped here instead.
DatabaseSOAPImpl::~DatabaseSOAPImpl() noexcept
{
    try {
        NotifyClose();
    } catch (...) {
    }
}

// The proxy keeps only url_.c_str() as its endpoint, so url_ must not be reassigned without
// pointing soap_endpoint at it again. A null URL becomes empty.
void DatabaseSOAPImpl::SetEndpoint(const char* url)
{
    Lock lock(mutex_);
    url_ = url ? url : "";
    proxy_.soap_endpoint = url_.c_str();
    // TLS is prepared only for an https URL. If that fails, the context's error code is traced and
    // the endpoint stays set.
    if (proxy_.soap && IsHttps(url_)) {
        if (Soap::PrepareTls(proxy_.soap) != SOAP_OK)
            Trace(this, TraceError, "Ошибка SOAP, код: %d", proxy_.soap->error);
    }
}

void DatabaseSOAPImpl::SetLimits(const Soap::SoapLimits& limits)
{
    Lock lock(mutex_);
    if (proxy_.soap)
        Soap::ApplyLimits(proxy_.soap, limits);
}

void DatabaseSOAPImpl::TraceTlsRefusal()
{
    // Either the reason or the detail may be null. A null reason prints as empty, and the ": "
    // separator is printed only when there is a detail.
    const char* reason = soap_fault_string(proxy_.soap);
    const char* detail = soap_fault_detail(proxy_.soap);
    Trace(this, TraceError, "Ошибка TLS: %s%s%s", reason ? reason : "", detail ? ": " : "", detail ? detail : "");
}

// As the runtime reports a text longer than any field can hold.
void DatabaseSOAPImpl::TraceTextTooLong()
{
    Trace(this, TraceError, "Ошибка SOAP, код: %d", SOAP_LENGTH);
}

std::string DatabaseSOAPImpl::TracedUrl() const
{
    // The URL goes through WithoutCredentials before it is used in any trace.
    return Common::WithoutCredentials(url_);
}

// Connection

bool DatabaseSOAPImpl::Connect(const char* server, const char* database, const char* user, const char* password,
                               bool)
{
    // The server, database, user and password are passed on, but CheckConnection ignores all four;
    // only the endpoint set earlier decides the result.
    const bool connected = CheckConnection(server, database, user, password);
    // connected_ records the result of the last check, and IsConnected reports it without making a
    // call.
    connected_ = connected;
    return connected;
}

void DatabaseSOAPImpl::Disconnect()
{
    // The flag is cleared before NotifyClose runs, so IsConnected is already false by then.
    connected_ = false;
    NotifyClose();
}

bool DatabaseSOAPImpl::CheckConnection(const char*, const char*, const char*, const char*)
{
    const std::string url = TracedUrl();
    Trace(this, TraceMessage, "Проверка связи с базой данных %s", url.c_str());
    // GetDevice for serial number 0 is used as a probe. The response body is ignored, so any
    // Answered outcome counts as connected, whatever the service's result flag says.
    Outcome outcome = Call(&ServiceSoapProxy::GetDevice, "GetDevice",
                           [](struct soap*, _vw__GetDevice& request) { request.SN = 0; },
                           [](_vw__GetDeviceResponse&) {});
    // Only Failed and Refused are traced. Any other outcome that is not Answered also returns
    // false, but silently.
    if (outcome == Outcome::Failed || outcome == Outcome::Refused)
        Trace(this, TraceError, "Невозможно связаться с базой данных %s", url.c_str());
    return outcome == Outcome::Answered;
}

bool DatabaseSOAPImpl::IsConnected()
{
    return connected_;
}

void DatabaseSOAPImpl::GetConnectionInfo(std::string& server, std::string& database, std::string& user)
{
    // The lock is taken because SetEndpoint may rewrite url_ from another thread. This backend has
    // no database or user name, so both come back empty.
    Lock lock(mutex_);
    server = url_;
    database.clear();
    user.clear();
}

// Devices

void DatabaseSOAPImpl::TraceDevice(const CommonData::Device& device)
{
    Trace(this, TraceDebug, "Устройство: номер: %d, название: %s, примечание: %s, COM порт: %s, скорость: %d",
          device.SN, device.Name.c_str(), device.Notes.c_str(), device.COMPort.c_str(), device.BaudRate);
}

bool DatabaseSOAPImpl::GetDevice(CommonData::Device& device)
{
    Trace(this, TraceMessage, "Чтение устройства %d", device.SN);
    bool result = false;
    bool present = false;
    bool fits = true;
    // The reply is read into a copy of the caller's device, so a failed or rejected read leaves
    // the caller's device unchanged.
    CommonData::Device read = device;
    Outcome outcome = Call(
        &ServiceSoapProxy::GetDevice, "GetDevice",
        [&](struct soap*, _vw__GetDevice& request) { request.SN = device.SN; },
        [&](_vw__GetDeviceResponse& response) {
            // The result flag and the record's presence are kept apart from fits. fits can turn
            // false only when both the flag and the record were there.
            result = response.GetDeviceResult;
            present = response.dev != nullptr;
            if (result && present)
                fits = Soap::FromWire(*response.dev, read);
        });
    // Any outcome other than Answered returns false here, with no further trace.
    if (outcome != Outcome::Answered)
        return false;
    // A text that is too long is checked before the result flag, so it is reported even when the
    // service claimed success.
    if (!fits) {
        TraceTextTooLong();
        return false;
    }
    // A success without the record is no success: the record stays as it was.
    if (!result || !present) {
        Trace(this, TraceError, "Невозможно прочитать устройство");
        return false;
    }
    // The copy is written back only after every check has passed.
    device = read;
    TraceDevice(device);
    return true;
}

bool DatabaseSOAPImpl::AddDevice(const CommonData::Device& device)
{
    Trace(this, TraceMessage, "Добавление устройства %d", device.SN);
    TraceDevice(device);
    // CallForResult is given the response's result member, the failure text and device.SN,
    // together with the request builder.
    return CallForResult(&ServiceSoapProxy::AddDevice, "AddDevice", &_vw__AddDeviceResponse::AddDeviceResult,
                         "Невозможно добавить устройство", device.SN,
                         [&](struct soap* context, _vw__AddDevice& request) {
                             // The wire record is built with the call's own soap context.
                             request.dev = Soap::ToWire(context, device);
                         });
}

bool DatabaseSOAPImpl::EditDevice(const CommonData::Device& device)
{
    Trace(this, TraceMessage, "Редактирование устройства %d", device.SN);
    TraceDevice(device);
    return CallForResult(&ServiceSoapProxy::EditDevice, "EditDevice", &_vw__EditDeviceResponse::EditDeviceResult,
                         "Невозможно редактировать устройство", device.SN,
                         [&](struct soap* context, _vw__EditDevice& request) {
                             request.dev = Soap::ToWire(context, device);
                         });
}

bool DatabaseSOAPImpl::RemoveDevice(int sn)
{
    Trace(this, TraceMessage, "Удаление устройства %d", sn);
    return CallForResult(&ServiceSoapProxy::RemoveDevice, "RemoveDevice",
                         &_vw__RemoveDeviceResponse::RemoveDeviceResult, "Невозможно удалить устройство", sn,
                         [&](struct soap*, _vw__RemoveDevice& request) { request.SN = sn; });
}

// The list and clear operations return false without calling the service.
bool DatabaseSOAPImpl::AddDeviceList(const std::vector<CommonData::Device>&) { return false; }
bool DatabaseSOAPImpl::EditDeviceList(const std::vector<CommonData::Device>&) { return false; }
bool DatabaseSOAPImpl::RemoveDeviceList(const std::vector<CommonData::Device>&) { return false; }
bool DatabaseSOAPImpl::ClearDevices() { return false; }

bool DatabaseSOAPImpl::GetDeviceList(std::vector<CommonData::Device>& devices)
{
    Trace(this, TraceMessage, "Чтение списка устройств");
    // The list is cleared first, so entries from an earlier list never mix with this one.
    devices.clear();
    bool result = false;
    bool fits = true;
    Outcome outcome = Call(&ServiceSoapProxy::GetDeviceList, "GetDeviceList",
                           [](struct soap*, _vw__GetDeviceList&) {},
                           [&](_vw__GetDeviceListResponse& response) {
                               result = response.GetDeviceListResult;
                               // A false flag or a missing list leaves devices empty. A true flag
                               // with no list gives success with zero devices.
                               if (!result || !response.devList)
                                   return;
                               devices.reserve(response.devList->Device.size());
                               // A null item still adds a default-constructed device, so the
                               // result has as many entries as the wire list.
                               for (const vw__Device* item : response.devList->Device) {
                                   // The list carries neither clear-after-read
                                   // nor card code nor group: left at their
                                   // defaults, never a stray true.
                                   CommonData::Device device;
                                   // A single item that does not fit marks the whole reply. The
                                   // remaining items are still read, and the list is cleared
                                   // below.
                                   if (item && !Soap::FromWire(*item, device))
                                       fits = false;
                                   devices.push_back(device);
                               }
                           });
    if (outcome != Outcome::Answered)
        return false;
    if (!fits) {
        devices.clear();
        TraceTextTooLong();
        return false;
    }
    if (!result) {
        Trace(this, TraceError, "Невозможно прочитать список устройств");
        return false;
    }
    Trace(this, TraceDebug, "Количество элементов списка: %d", static_cast<int>(devices.size()));
    return true;
}

// Journal read position

template <class Request, class Response>
bool DatabaseSOAPImpl::GetValue(int (ServiceSoapProxy::*operation)(const char*, const char*, Request*, Response&),
                                const char* name, bool Response::*result, const char* startText, const char* failedText,
                                int sn, int& value)
{
    // startText and failedText are format strings whose single %d takes sn.
    Trace(this, TraceMessage, startText, sn);
    bool answer = false;
    int read = 0;
    Outcome outcome = Call(operation, name, [&](struct soap*, Request& request) { request.SN = sn; },
                           [&](Response& response) {
                               // result points to a bool member, so this one template serves every
                               // getter whose response has a result flag and a value field.
                               answer = response.*result;
                               read = response.value;
                           });
    if (outcome != Outcome::Answered)
        return false;
    // Only the frame pointer looks at the result flag.
    if (failedText && !answer) {
        Trace(this, TraceError, failedText, sn);
        return false;
    }
    Trace(this, TraceDebug, "Значение : %d", read);
    // value is written only on success; any failure leaves the caller's value as it was.
    value = read;
    return true;
}

// The outcome of Call is discarded: the setters return void, so a failed write leaves no trace in
// what the caller gets back.
template <class Request, class Response>
void DatabaseSOAPImpl::SetValue(int (ServiceSoapProxy::*operation)(const char*, const char*, Request*, Response&),
                                const char* name, const char* startText, int sn, int value)
{
    Trace(this, TraceMessage, startText, sn);
    Trace(this, TraceDebug, "Значение : %d", value);
    Call(operation, name,
         [&](struct soap*, Request& request) {
             request.SN = sn;
             request.value = value;
         },
         [](Response&) {});
}

bool DatabaseSOAPImpl::GetFramePtr(int sn, int& value)
{
    // This getter passes a failure text, so an answer whose flag is false returns false and value
    // is left alone.
    return GetValue(&ServiceSoapProxy::GetFramePtr, "GetFramePtr", &_vw__GetFramePtrResponse::GetFramePtrResult,
                    "Чтение указателя фрейма устройства: %d", "Невозможно прочитать указатель фрейма устройства: %d",
                    sn, value);
}

void DatabaseSOAPImpl::SetFramePtr(int sn, int value)
{
    SetValue(&ServiceSoapProxy::SetFramePtr, "SetFramePtr", "Запись указателя фрейма устройства: %d", sn, value);
}

bool DatabaseSOAPImpl::GetRotationCount(int sn, int& value)
{
    // With a null failure text, an answer with the flag false and value 5 still sets value to 5
    // and returns true.
    return GetValue(&ServiceSoapProxy::GetRotationCount, "GetRotationCount",
                    &_vw__GetRotationCountResponse::GetRotationCountResult, "Чтение количества ротаций устройства: %d",
                    nullptr, sn, value);
}

void DatabaseSOAPImpl::SetRotationCount(int sn, int value)
{
    SetValue(&ServiceSoapProxy::SetRotationCount, "SetRotationCount", "Запись количества ротаций устройства: %d",
             sn, value);
}

bool DatabaseSOAPImpl::GetSessionID(int sn, int& value)
{
    return GetValue(&ServiceSoapProxy::GetSessionID, "GetSessionID", &_vw__GetSessionIDResponse::GetSessionIDResult,
                    "Чтение номера сессии устройства: %d", nullptr, sn, value);
}

void DatabaseSOAPImpl::SetSessionID(int sn, int value)
{
    SetValue(&ServiceSoapProxy::SetSessionID, "SetSessionID", "Запись номера сессии устройства: %d", sn, value);
}

// Table utilities

int DatabaseSOAPImpl::GetRowCount(enTableType table, int sn, unsigned short number)
{
    // A table type with no wire counterpart returns 0 without making a call, the same result as an
    // empty table or a failed call.
    vw__enTableType type;
    if (!Soap::ToWire(table, type))
        return 0;
    Trace(this, TraceMessage, "Чтение чтение количества строк таблицы: %s, устройства: %d", TableName(table), sn);
    int value = 0;
    Outcome outcome = Call(
        &ServiceSoapProxy::GetRowCount, "GetRowCount",
        [&](struct soap*, _vw__GetRowCount& request) {
            request.type = type;
            request.SN = sn;
            // number is cast to short, so values above 32767 arrive as negative numbers; for
            // example, 40000 is sent as -25536.
            request.param = static_cast<short>(number);
        },
        [&](_vw__GetRowCountResponse& response) { value = response.value; });
    if (outcome != Outcome::Answered)
        return 0;
    Trace(this, TraceDebug, "Значение : %d", value);
    return value;
}

// Returns 0 without calling the service.
int DatabaseSOAPImpl::GetDieselCount(int) { return 0; }

void DatabaseSOAPImpl::GetDieselNumbers(int sn, std::list<unsigned char>& numbers)
{
    Trace(this, TraceMessage, "Чтение номеров дизелей устройства: %d", sn);
    // numbers is cleared before the call, so it stays empty unless an answer with a true flag
    // fills it.
    numbers.clear();
    bool result = false;
    Outcome outcome = Call(&ServiceSoapProxy::GetDieselNumbers, "GetDieselNumbers",
                           [&](struct soap*, _vw__GetDieselNumbers& request) { request.SN = sn; },
                           [&](_vw__GetDieselNumbersResponse& response) {
                               result = response.GetDieselNumbersResult;
                               if (result && response.disNumbers)
                                   for (short number : response.disNumbers->short_)
                                       numbers.push_back(static_cast<unsigned char>(number));
                           });
    // Only an answered false flag is traced. Other outcomes leave numbers empty without a trace
    // here.
    if (outcome == Outcome::Answered && !result)
        Trace(this, TraceError, "Невозможно чтение номеров дизелей устройства: %d", sn);
}

bool DatabaseSOAPImpl::ClearTable(enTableType table, int sn, unsigned short number, unsigned short lParam,
                                  DateTime* begin, DateTime* end)
{
    vw__enTableType type;
    if (!Soap::ToWire(table, type))
        return false;
    Trace(this, TraceMessage, "Удаление всех записей таблицы: %s, устройства: %d", TableName(table), sn);
    // MakeTimeFilter turns the optional begin and end pointers into a use flag and two times. Both
    // times are sent even when the flag is off.
    const Remote::TimeFilter filter = Remote::MakeTimeFilter(begin, end);
    bool result = false;
    Outcome outcome = Call(
        &ServiceSoapProxy::ClearTable, "ClearTable",
        [&](struct soap* context, _vw__ClearTable& request) {
            request.type = type;
            request.SN = sn;
            // Both parameters are narrowed to short, the same way as in GetRowCount.
            request.wParam = static_cast<short>(number);
            request.lParam = static_cast<short>(lParam);
            request.useFilter = filter.use;
            request.beginDt = Soap::ToWire(context, filter.begin);
            request.endDt = Soap::ToWire(context, filter.end);
        },
        [&](_vw__ClearTableResponse& response) { result = response.ClearTableResult; });
    // Any outcome other than Answered returns false without the trace below; an answered false
    // flag is traced and then returned.
    if (outcome != Outcome::Answered)
        return false;
    if (!result)
        Trace(this, TraceError, "Невозможно удаление всех записей таблицы: %s, устройства: %d", TableName(table), sn);
    return result;
}

bool DatabaseSOAPImpl::TableDataExist(enTableType table, int sn, unsigned short number, unsigned short lParam)
{
    vw__enTableType type;
    if (!Soap::ToWire(table, type))
        return false;
    Trace(this, TraceMessage, "Проверка наличия данных таблицы: %s, устройства: %d", TableName(table), sn);
    bool result = false;
    Outcome outcome = Call(
        &ServiceSoapProxy::TableDataExist, "TableDataExist",
        [&](struct soap*, _vw__TableDataExist& request) {
            request.type = type;
            request.SN = sn;
            request.wParam = static_cast<short>(number);
            request.lParam = static_cast<short>(lParam);
        },
        [&](_vw__TableDataExistResponse& response) { result = response.TableDataExistResult; });
    // Any outcome other than Answered returns false, and so does an answered false flag, which is
    // also traced.
    if (outcome != Outcome::Answered)
        return false;
    if (!result)
        Trace(this, TraceError, "Невозможна проверка наличия данных таблицы: %s, устройства: %d", TableName(table),
              sn);
    return result;
}

bool DatabaseSOAPImpl::GetDataTimeRange(int sn, enTableType table, DateTime* begin, DateTime* end)
{
    vw__enTableType type;
    if (!Soap::ToWire(table, type))
        return false;
    Trace(this, TraceMessage, "Чтение даты начала и даты окончания данных таблицы: %s, устройства: %d",
          TableName(table), sn);
    bool result = false;
    // Unlike the other readers, this one does not inspect the outcome. result stays false unless
    // the callback ran with a full answer.
    Call(
        &ServiceSoapProxy::GetDataTimeRange, "GetDataTimeRange",
        [&](struct soap*, _vw__GetDataTimeRange& request) {
            request.SN = sn;
            request.type = type;
        },
        [&](_vw__GetDataTimeRangeResponse& response) {
            // A success without both times is no success.
            result = response.GetDataTimeRangeResult && response.dtBegin && response.dtEnd;
            if (!result)
                return;
            // begin and end may each be null, and each is filled only if given. Success still
            // needs both times in the response.
            if (begin)
                Soap::FromWire(*response.dtBegin, *begin);
            if (end)
                Soap::FromWire(*response.dtEnd, *end);
        });
    return result;
}

// The caller's transaction

template <class Request, class Response>
DatabaseSOAPImpl::Outcome DatabaseSOAPImpl::Transaction(int (ServiceSoapProxy::*operation)(const char*, const char*,
                                                                                           Request*, Response&),
                                                        const char* name, const char* text)
{
    // `text` is source text, and %s arguments go to the log unconverted.
    Trace(this, TraceMessage, "%s", Common::Utf8ToCp1251(text).c_str());
    // Neither the request nor the response carries data, since the operation alone says what to
    // do, so empty callbacks are enough.
    return Call(
        operation, name, [](struct soap*, Request&) {}, [](Response&) {});
}

bool DatabaseSOAPImpl::StartTransaction()
{
    // A cancel of the start reaches its rollback too.
    Remote::CallInFlight inFlight(Remote::CallKind::Write);
    // Kept until commit or rollback, so that other threads wait instead of
    // joining the transaction. A second start on the same thread keeps one
    // hold. A start cancelled while another thread's transaction holds it
    // has sent nothing, and owes nothing.
    if (!mutex_.LockForCall(this)) {
        Trace(this, TraceError, "Невозможно начать транзакцию");
        return false;
    }
    // held is read after the lock is taken. On the thread that already owns the transaction, the
    // extra lock just taken is undone at once, so ReleaseTransactionHold has exactly one lock to
    // release.
    const bool held = transactionHeld_ && transactionOwner_ == std::this_thread::get_id();
    if (held)
        mutex_.unlock();
    // The owner is recorded before the service call, so that the failure path can release the hold
    // through ReleaseTransactionHold.
    transactionHeld_ = true;
    transactionOwner_ = std::this_thread::get_id();
    // Only Answered counts as a start; the hold then stays in place after return, until commit or
    // rollback.
    if (Transaction(&ServiceSoapProxy::StartTransaction, "StartTransaction", "Старт транзакции") == Outcome::Answered)
        return true;
    Trace(this, TraceError, "Невозможно начать транзакцию");
    // A failed nested start keeps the outer transaction and its hold, and sends no rollback.
    if (!held) {
        // The reply may be what was lost, with the service's transaction
        // started: end it, so that no later call joins it unawares.
        owedRollback_.SendUnlessCancelled([this] { return RollbackAnswered(); });
        // The hold is released only after the rollback, so no call from another thread goes out
        // between them.
        ReleaseTransactionHold();
    }
    return false;
}

bool DatabaseSOAPImpl::CommitTransaction()
{
    Remote::CallInFlight inFlight(Remote::CallKind::Write);
    // Cancelled while another thread's transaction held the lock: this thread
    // has none to commit, nor a rollback to owe.
    Remote::InstanceLock::ForCall lock(mutex_, this);
    // If the lock cannot be taken, the commit is refused with a trace and nothing is sent to the
    // service.
    if (!lock) {
        Trace(this, TraceError, "Невозможно применить транзакцию");
        return false;
    }
    const bool committed = Transaction(&ServiceSoapProxy::CommitTransaction, "CommitTransaction",
                                       "Применение транзакции") == Outcome::Answered;
    if (!committed) {
        // The service may still hold the transaction open: end it, so that
        // nothing of it is read back or committed later.
        Trace(this, TraceError, "Невозможно применить транзакцию");
        // The rollback goes out while the hold is still kept, so no other thread's call can join
        // the open transaction.
        owedRollback_.SendUnlessCancelled([this] { return RollbackAnswered(); });
    }
    // The hold ends whether or not the commit was answered.
    ReleaseTransactionHold();
    return committed;
}

void DatabaseSOAPImpl::RollbackTransaction()
{
    // As a commit: a cancel ends the wait for another thread's transaction.
    Remote::CallInFlight inFlight(Remote::CallKind::Write);
    Remote::InstanceLock::ForCall lock(mutex_, this);
    if (!lock)
        return;
    // This uses Send, not SendUnlessCancelled as the rollbacks owed after a failed start or commit
    // do.
    SendRollback();
    ReleaseTransactionHold();
}

// A SOAP Fault is the service's own answer; anything else but a plain answer
// (an HTTP error status of a gateway among them) may have been lost on the
// way.
Remote::RollbackReply DatabaseSOAPImpl::RollbackAnswered()
{
    // Any outcome other than Answered or Refused, such as Failed, gives None.
    switch (Transaction(&ServiceSoapProxy::RollbackTransaction, "RollbackTransaction", "Откат транзакции")) {
    case Outcome::Answered:
        return Remote::RollbackReply::Done;
    case Outcome::Refused:
        return Remote::RollbackReply::Refused;
    default:
        return Remote::RollbackReply::None;
    }
}

void DatabaseSOAPImpl::SendRollback()
{
    owedRollback_.Send([this] { return RollbackAnswered(); });
}

// Only the thread that holds the mutex for the transaction gets past the
// owner check while it is held.
void DatabaseSOAPImpl::ReleaseTransactionHold()
{
    // On a thread that holds no transaction this does nothing, so a commit or rollback without a
    // start leaves the mutex alone.
    if (transactionHeld_ && transactionOwner_ == std::this_thread::get_id()) {
        // The flag is cleared before unlocking, while the mutex still protects it.
        transactionHeld_ = false;
        mutex_.unlock();
    }
}

bool DatabaseSOAPImpl::GetCurrentGPSData(int sn, CommonData::GPSData& record)
{
    Trace(this, TraceMessage, "Получение текущих GPS данных устройства %d", sn);
    bool result = false;
    Call(&ServiceSoapProxy::GetCurrentGPSData, "GetCurrentGPSData",
         [&](struct soap*, _vw__GetCurrentGPSData& request) { request.SN = sn; },
         [&](_vw__GetCurrentGPSDataResponse& response) {
             // Success needs both the flag and the record, and record is written only then. The
             // call's outcome is not otherwise read.
             result = response.GetCurrentGPSDataResult && response.gpsData;
             if (result)
                 Soap::FromWire(*response.gpsData, record);
         });
    return result;
}

// Returns true without calling the service; both arguments are ignored.
bool DatabaseSOAPImpl::ReservedOperation(int, int) { return true; }

// Groups are not offered by the service.

bool DatabaseSOAPImpl::GetGroup(CommonData::DeviceGroup&) { return false; }
bool DatabaseSOAPImpl::GetGroupList(std::vector<CommonData::DeviceGroup>&) { return false; }
bool DatabaseSOAPImpl::AddGroup(const CommonData::DeviceGroup&) { return false; }
bool DatabaseSOAPImpl::RemoveGroup(const std::string&) { return false; }
bool DatabaseSOAPImpl::RenameGroup(const std::string&, const std::string&) { return false; }
bool DatabaseSOAPImpl::GetGroupDeviceList(const std::string&, std::vector<CommonData::Device>&) { return false; }

}  // namespace Vaultra
