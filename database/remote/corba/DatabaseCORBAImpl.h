#pragma once
// The back-end of IDatabase on a remote database service reached over CORBA.
// Each operation with a remote counterpart is one request on the caller's
// thread; the others answer false or 0 at once. Made only by
// DatabaseFactory::CreateCORBAInstance.
//
// One recursive lock serialises the instance's requests. A thread that starts
// a transaction keeps it until it commits or rolls back, so no other thread's
// request lands inside the service's transaction.

#include <atomic>
#include <functional>
#include <string>

#include "Vaultra.hh"
#include "database/DatabaseBackend.h"
#include "database/remote/common/InstanceLock.h"
#include "database/remote/common/OwedRollback.h"

namespace Vaultra {

class DatabaseCORBAImpl : public DatabaseBackend, public virtual readgpsdata_callback {
public:
    // The service's object as the naming service names it now (a reference of
    // the caller's), or nil.
    using ServiceLookup = std::function<DBService::IDatabase_ptr()>;

    DatabaseCORBAImpl();
    ~DatabaseCORBAImpl() noexcept override;

    void SetInstanceKey(const std::string& key);
    void GetInstanceKey(std::string& key);
    // Keeps a duplicate of `remote`.
    void SetRemote(DBService::IDatabase_ptr remote);
    // How Connect and a failed check find the service again; set once, before
    // the instance is handed out.
    void SetLookup(ServiceLookup lookup);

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

    void OnReadGPSData(CommonData::DateTime&, CommonData::GPSData&) override {}

private:
    // Runs `body` under the instance's lock; a failure of the request is
    // traced and gives `failed`. `refused`, when given, says whether the
    // failure was the service's own answer.
    template <class Result, class Body>
    Result Call(Result failed, Body&& body, bool* refused = nullptr);

    template <class ListVar, class Record, class Remote>
    bool ReadList(int sn, std::vector<Record>& records, const DateTime* begin, const DateTime* end,
                  bool checkCollisions, Collisions& collisions, const char* startText, const char* failedText,
                  Remote&& remote);
    template <class Sequence, class Record, class Remote>
    bool WriteList(int sn, const std::vector<Record>& records, const char* startText, const char* failedText,
                   Remote&& remote);
    template <class Remote>
    bool SendDevice(const CommonData::Device& device, const char* startText, const char* failedText,
                    Remote&& remote);
    template <class Remote>
    bool ReadValue(int sn, const char* startText, Remote&& remote, int& value);
    template <class Remote>
    void WriteValue(int sn, int value, const char* startText, Remote&& remote);

    // The remote GetDevice of the connection check.
    bool Answers(const char* server);
    // Takes the reference the lookup gives, if it gives one.
    bool LookUpAgain();
    // Once after a request that failed on the way: the service may have moved.
    void LookUpIfLost();
    void TraceDevice(const CommonData::Device& device);
    void ReleaseTransactionLock();
    // Ends the service's transaction, or owes the service its end
    // (OwedRollback.h). The caller holds the mutex.
    void RollbackRemote();
    Remote::RollbackReply RollbackAnswered();

    DBService::IDatabase_var remote_;
    ServiceLookup lookup_;
    // Set by a request lost on the way, taken by the next request's lookup.
    std::atomic<bool> lost_{false};
    // Apart from the lock: a connect cancelled while another thread holds a
    // transaction, or a disconnect, waits for no one.
    std::atomic<bool> connected_{false};
    std::string instanceKey_;
    Remote::InstanceLock mutex_;
    bool transactionLockHeld_ = false;  // mutex_ held for the caller's transaction
    Remote::OwedRollback owedRollback_{this};
};

}  // namespace Vaultra
