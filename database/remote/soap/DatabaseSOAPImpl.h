#pragma once
// The back-end of IDatabase on the database web service: each operation the
// service offers is one synchronous call on the caller's thread; the others
// answer at once without a request.
//
// One recursive lock keeps the calls of an instance apart (they share one
// runtime context). A thread that starts the caller's transaction keeps it
// until it commits or rolls back, so no other thread's call joins it.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "database/DatabaseBackend.h"
#include "database/remote/common/InstanceLock.h"
#include "database/remote/common/OwedRollback.h"
#include "database/remote/soap/ServiceNamespace.h"
#include "database/remote/soap/SoapLimits.h"
#include "soapServiceSoapProxy.h"

namespace Vaultra {

class DatabaseSOAPImpl : public DatabaseBackend {
public:
    DatabaseSOAPImpl();
    ~DatabaseSOAPImpl() noexcept override;

    // The service's URL; an https URL is reached with certificate and host
    // checks.
    void SetEndpoint(const char* url);
    const std::string& GetEndpoint() const { return url_; }
    void SetLimits(const Soap::SoapLimits& limits);

    bool Connect(const char* server, const char* database, const char* user, const char* password,
                 bool createIfMissing) override;
    void Disconnect() override;
    bool CheckConnection(const char* server, const char* database, const char* user,
                         const char* password) override;
    bool IsConnected() override;
    void GetConnectionInfo(std::string& server, std::string& database, std::string& user) override;

    bool GetDevice(CommonData::Device& device) override;
    bool AddDevice(const CommonData::Device& device) override;
    bool EditDevice(const CommonData::Device& device) override;
    bool RemoveDevice(int sn) override;
    bool AddDeviceList(const std::vector<CommonData::Device>& devices) override;
    bool EditDeviceList(const std::vector<CommonData::Device>& devices) override;
    bool GetDeviceList(std::vector<CommonData::Device>& devices) override;
    bool RemoveDeviceList(const std::vector<CommonData::Device>& devices) override;
    bool ClearDevices() override;

    bool GetGPSDataList(int sn, const DateTime* begin, const DateTime* end, bool checkCollisions,
                        Collisions& collisions) override;
    bool GetGPSDataList(int sn, std::vector<CommonData::GPSData>& records, const DateTime* begin,
                        const DateTime* end, bool checkCollisions, Collisions& collisions) override;
    bool GetSysDataList(int sn, std::vector<CommonData::SysData>& records, const DateTime* begin,
                        const DateTime* end, bool checkCollisions, Collisions& collisions) override;
    bool GetDieselDataList(int sn, unsigned short number, std::vector<CommonData::DieselData>& records,
                           const DateTime* begin, const DateTime* end, bool checkCollisions,
                           Collisions& collisions) override;
    bool GetBitTagList(int sn, int number, std::vector<CommonData::BitTag>& records, const DateTime* begin,
                       const DateTime* end, bool checkCollisions, Collisions& collisions) override;
    bool GetByteTagList(int sn, int number, std::vector<CommonData::ByteTag>& records, const DateTime* begin,
                        const DateTime* end, bool checkCollisions, Collisions& collisions) override;
    bool GetIntTagList(int sn, int number, std::vector<CommonData::IntTag>& records, const DateTime* begin,
                       const DateTime* end, bool checkCollisions, Collisions& collisions) override;
    bool GetFloatTagList(int sn, int number, std::vector<CommonData::FloatTag>& records, const DateTime* begin,
                         const DateTime* end, bool checkCollisions, Collisions& collisions) override;

    bool AddGPSDataList(int sn, const std::vector<CommonData::GPSData>& records) override;
    bool AddSysDataList(int sn, const std::vector<CommonData::SysData>& records) override;
    bool AddDieselDataList(int sn, const std::vector<CommonData::DieselData>& records) override;
    bool AddBitTagList(int sn, const std::vector<CommonData::BitTag>& records) override;
    bool AddByteTagList(int sn, const std::vector<CommonData::ByteTag>& records) override;
    bool AddIntTagList(int sn, const std::vector<CommonData::IntTag>& records) override;
    bool AddFloatTagList(int sn, const std::vector<CommonData::FloatTag>& records) override;

    bool GetFramePtr(int sn, int& value) override;
    void SetFramePtr(int sn, int value) override;
    bool GetRotationCount(int sn, int& value) override;
    void SetRotationCount(int sn, int value) override;
    bool GetSessionID(int sn, int& value) override;
    void SetSessionID(int sn, int value) override;

    int GetRowCount(enTableType table, int sn, unsigned short number) override;
    int GetDieselCount(int sn) override;
    void GetDieselNumbers(int sn, std::list<unsigned char>& numbers) override;
    bool ClearTable(enTableType table, int sn, unsigned short number, unsigned short lParam, DateTime* begin,
                    DateTime* end) override;
    bool TableDataExist(enTableType table, int sn, unsigned short number, unsigned short lParam) override;
    bool GetDataTimeRange(int sn, enTableType table, DateTime* begin, DateTime* end) override;

    bool StartTransaction() override;
    bool CommitTransaction() override;
    void RollbackTransaction() override;

    bool GetCurrentGPSData(int sn, CommonData::GPSData& record) override;
    bool ReservedOperation(int, int) override;

    bool GetGroup(CommonData::DeviceGroup& group) override;
    bool GetGroupList(std::vector<CommonData::DeviceGroup>& groups) override;
    bool AddGroup(const CommonData::DeviceGroup& group) override;
    bool RemoveGroup(const std::string& name) override;
    bool RenameGroup(const std::string& oldName, const std::string& newName) override;
    bool GetGroupDeviceList(const std::string& group, std::vector<CommonData::Device>& devices) override;

private:
    using Lock = std::unique_lock<Remote::InstanceLock>;

    enum class Outcome {
        NotSent,  // no runtime context
        NoReply,  // the request could not be sent
        Failed,   // no reply after the request, or one that does not parse or breaks a limit
        Refused,  // the service's own SOAP Fault
        Answered,
    };

    // One call of the service: `build` fills the request in the call's
    // context, `use` reads the response while the context still holds it.
    // Traces the runtime's failures; everything the call allocated is freed
    // when it returns.
    template <class Request, class Response, class Build, class Use>
    Outcome Call(int (ServiceSoapProxy::*operation)(const char*, const char*, Request*, Response&),
                 const char* name, Build&& build, Use&& use);

    template <class Request, class Response, class Build>
    bool CallForResult(int (ServiceSoapProxy::*operation)(const char*, const char*, Request*, Response&),
                       const char* name, bool Response::*result, const char* failedText, int sn,
                       Build&& build);

    // A record reader: `keys` fills the request's serial number and number.
    template <class Record, class Request, class Response, class Array, class WireRecord, class Keys>
    bool ReadList(int (ServiceSoapProxy::*operation)(const char*, const char*, Request*, Response&),
                  const char* name, bool Response::*result, Array* Response::*list,
                  std::vector<WireRecord*> Array::*items, const char* startText, const char* failedText,
                  int sn, std::vector<Record>& records, const DateTime* begin, const DateTime* end, Keys&& keys);

    template <class Record, class Request, class Response, class Array, class WireRecord>
    bool AddList(int (ServiceSoapProxy::*operation)(const char*, const char*, Request*, Response&),
                 const char* name, bool Response::*result, Array* Request::*list,
                 std::vector<WireRecord*> Array::*items, Array* (*newArray)(struct soap*, int),
                 const char* startText, const char* failedText, int sn, const std::vector<Record>& records);

    // False when no answer came, or the frame pointer's answer says it failed.
    template <class Request, class Response>
    bool GetValue(int (ServiceSoapProxy::*operation)(const char*, const char*, Request*, Response&), const char* name,
                  bool Response::*result, const char* startText, const char* failedText, int sn, int& value);

    template <class Request, class Response>
    void SetValue(int (ServiceSoapProxy::*operation)(const char*, const char*, Request*, Response&),
                  const char* name, const char* startText, int sn, int value);

    template <class Request, class Response>
    Outcome Transaction(int (ServiceSoapProxy::*operation)(const char*, const char*, Request*, Response&),
                        const char* name, const char* text);
    // Gives up the mutex held since this thread started the transaction.
    void ReleaseTransactionHold();
    // Ends the service's transaction, or owes the service its end
    // (OwedRollback.h). The caller holds the mutex.
    void SendRollback();
    Remote::RollbackReply RollbackAnswered();

    void TraceDevice(const CommonData::Device& device);
    // Why an https service was refused: an untrusted certificate, a host name
    // it does not carry, or a failed handshake.
    void TraceTlsRefusal();
    void TraceTextTooLong();
    std::string TracedUrl() const;

    Remote::InstanceLock mutex_;
    // Held by the thread that started the caller's transaction.
    std::thread::id transactionOwner_;
    bool transactionHeld_ = false;
    Remote::OwedRollback owedRollback_{this};

    Soap::NamespaceTable namespaces_;
    ServiceSoapProxy proxy_;
    std::string url_;
    // Apart from the lock: a connect cancelled while another thread holds a
    // transaction, or a disconnect, waits for no one.
    std::atomic<bool> connected_{false};
};

}  // namespace Vaultra
