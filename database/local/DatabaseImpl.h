#pragma once
// The local back-end of IDatabase: a Firebird database file opened by the
// embedded engine, or a database on a Firebird server.
//
// One recursive mutex serialises the instance's operations. A thread that
// starts the caller's (outer) transaction keeps the mutex until it commits or
// rolls back, so no other thread's operation runs inside that transaction.

#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "database/DatabaseBackend.h"
#include "database/DatabaseTesting.h"
#include "database/local/CallMutex.h"
#include "database/local/ReadSizeHints.h"

namespace Vaultra {

namespace Fb {
class Attachment;
class CallFaults;
class Statement;
class Transaction;
}  // namespace Fb

class FolderLock;

class DatabaseImpl : public DatabaseBackend {
public:
    DatabaseImpl();
    ~DatabaseImpl() noexcept override;

    // Connection and the caller's transaction
    bool Connect(const char* server, const char* database, const char* user, const char* password,
                 bool createIfMissing) override;
    void Disconnect() override;
    bool CheckConnection(const char* server, const char* database, const char* user,
                         const char* password) override;
    bool IsConnected() override;
    void GetConnectionInfo(std::string& server, std::string& database, std::string& user) override;
    bool StartTransaction() override;
    bool CommitTransaction() override;
    void RollbackTransaction() override;
    bool ReservedOperation(int, int) override;

    // Devices and groups
    bool GetDevice(CommonData::Device& device) override;
    bool AddDevice(const CommonData::Device& device) override;
    bool EditDevice(const CommonData::Device& device) override;
    bool RemoveDevice(int sn) override;
    bool AddDeviceList(const std::vector<CommonData::Device>& devices) override;
    bool EditDeviceList(const std::vector<CommonData::Device>& devices) override;
    bool GetDeviceList(std::vector<CommonData::Device>& devices) override;
    bool RemoveDeviceList(const std::vector<CommonData::Device>& devices) override;
    bool ClearDevices() override;
    bool GetGroup(CommonData::DeviceGroup& group) override;
    bool GetGroupList(std::vector<CommonData::DeviceGroup>& groups) override;
    bool AddGroup(const CommonData::DeviceGroup& group) override;
    bool RemoveGroup(const std::string& name) override;
    bool RenameGroup(const std::string& oldName, const std::string& newName) override;
    bool GetGroupDeviceList(const std::string& group, std::vector<CommonData::Device>& devices) override;

    // Record readers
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
    bool GetCurrentGPSData(int sn, CommonData::GPSData& record) override;

    // Record writers
    bool AddGPSDataList(int sn, const std::vector<CommonData::GPSData>& records) override;
    bool AddSysDataList(int sn, const std::vector<CommonData::SysData>& records) override;
    bool AddDieselDataList(int sn, const std::vector<CommonData::DieselData>& records) override;
    bool AddBitTagList(int sn, const std::vector<CommonData::BitTag>& records) override;
    bool AddByteTagList(int sn, const std::vector<CommonData::ByteTag>& records) override;
    bool AddIntTagList(int sn, const std::vector<CommonData::IntTag>& records) override;
    bool AddFloatTagList(int sn, const std::vector<CommonData::FloatTag>& records) override;

    // Journal read position
    bool GetFramePtr(int sn, int& value) override;
    void SetFramePtr(int sn, int value) override;
    bool GetRotationCount(int sn, int& value) override;
    void SetRotationCount(int sn, int value) override;
    bool GetSessionID(int sn, int& value) override;
    void SetSessionID(int sn, int value) override;

    // Table utilities
    int GetRowCount(enTableType table, int sn, unsigned short number) override;
    int GetDieselCount(int sn) override;
    void GetDieselNumbers(int sn, std::list<unsigned char>& numbers) override;
    bool ClearTable(enTableType table, int sn, unsigned short number, unsigned short lParam, DateTime* begin,
                    DateTime* end) override;
    bool TableDataExist(enTableType table, int sn, unsigned short number, unsigned short lParam) override;
    bool GetDataTimeRange(int sn, enTableType table, DateTime* begin, DateTime* end) override;

    // The test seam of the connections' client calls (ClientCallFaults.cpp).
    void FailClientCall(long call, Testing::ClientCallFault fault);
    bool ClientCallFailed();
    void BeforeClientCall(const char* what, std::function<bool()> hook);

private:
    using Mutex = CallMutex;
    using Lock = std::lock_guard<Mutex>;
    using AttachmentPtr = std::shared_ptr<Fb::Attachment>;
    using TransactionPtr = std::shared_ptr<Fb::Transaction>;

    class Operation;

    // Connection (DatabaseImpl.cpp)
    AttachmentPtr MakeDatabaseObject(const char* server, const char* database, const char* user, const char* password,
                                     std::shared_ptr<Fb::CallFaults> faults);
    bool PrepareAttached(const char* server, const char* database);
    // Embedded databases only: takes the folder's lock in `lock`; false,
    // traced, when another process held it for the whole wait or the
    // thread's stop came meanwhile.
    bool LockFolderIfEmbedded(std::optional<FolderLock>& lock, const char* server, const char* database);
    // Before it: false, traced, while the engine's lock folder holds a lock
    // that a process which ended left held, on which the engine would wait
    // for ever.
    bool NoStaleEngineLock();
    void TraceKeepers(const std::string& lockFile);
    bool CreateAndPrepare();
    bool CreateWhole(const char* path, const char* user, const char* password);
    static bool CreationWanted(const char* path);
    bool AttachedAgain();
    void EndOuterTransaction();
    void RollbackOuterTransaction();
    // Whether a client call's failure leaves open what the server did.
    static bool ReplyLost(const std::exception& error);
    // A commit that failed so is of unknown outcome: the trace says so.
    void TraceIfCommitReplyLost(const std::exception& error);
    void EndUnfinishedTransaction();
    // Throws when the new connection fails or a cancel ends it.
    void ConnectAgainIfGivenUp();
    void ReleaseOuterLock();

    // Operation frame (OperationFrame.cpp, OperationFrame.h)
    bool IsOuterTransactionActive() const;
    TransactionPtr GetTransaction();
    void StartOwnTransaction(const TransactionPtr& transaction);
    void CommitOwnTransaction(const TransactionPtr& transaction);
    void RollbackOwnTransaction(const TransactionPtr& transaction);
    // Whether the table is there. Throws when the check itself fails: that is
    // never taken for a missing table.
    bool TableExists(enTableType table);
    bool CheckDatabaseObject();
    bool CheckTable(enTableType table, bool createMissing);
    // Guard round `body`, given a statement in the operation's transaction,
    // which is committed when `body` returns: for operations that change
    // nothing or change it in one step.
    template <class Result, class Body, class Failure>
    Result InTransaction(Result failed, Body&& body, Failure&& onFailure);

    // Schema and upgrades (LocalSchema.cpp, SchemaUpgrade.cpp)
    bool CreateTable(enTableType table);
    bool CreateBaseTables();
    bool ReadVersion(int& major, int& minor);
    bool WriteVersion();
    // False when the schema could not be looked at; a step that fails leaves
    // the version as it was and is no failure here.
    bool UpgradeSchema();
    bool ColumnExists(const char* table, const char* column);
    bool AddDeviceColumn(const char* column, const char* statement);
    bool AddObjectGroups();

    // Device rows (DeviceOperations.cpp): each runs on the operation's
    // statement, returns false when the device cannot be stored as asked and
    // throws on a failure of the client library.
    bool InsertDeviceRow(const CommonData::Device& device, Fb::Statement& statement);
    bool UpdateDeviceRow(const CommonData::Device& device, Fb::Statement& statement);
    bool DeleteDeviceRows(int sn, Fb::Statement& statement);
    template <class Row>
    bool ChangeDevice(const char* failedText, Row&& row);
    template <class Row>
    bool ForEachDevice(const std::vector<CommonData::Device>& devices, Row&& row);

    // Groups (GroupOperations.cpp)
    template <class Failure>
    bool ExecuteWithTexts(const char* sql, std::initializer_list<const std::string*> texts, Failure&& onFailure);

    // Journal read position (JournalBookkeeping.cpp)
    template <class Member>
    bool ReadBookkeeping(int sn, int& value);
    template <class Member>
    void WriteBookkeeping(int sn, int value);

    // Table utilities (TableUtilities.cpp)
    bool CheckTableArgument(enTableType table);

    // Records (RecordWriters.cpp, RecordReaders.cpp)
    template <class Family>
    bool AddRecords(int sn, const std::vector<typename Family::Record>& records);
    template <class Family, class Deliver>
    bool ReadRecords(int sn, int number, const DateTime* begin, const DateTime* end, bool checkCollisions,
                     Collisions& collisions, Deliver&& deliver);
    template <class Family>
    bool ReadRecordList(int sn, int number, std::vector<typename Family::Record>& records, const DateTime* begin,
                        const DateTime* end, bool checkCollisions, Collisions& collisions);
    void ExecuteListQuery(enTableType table, int sn, Fb::Statement& statement, int number, bool orderByTime,
                          const DateTime* begin, const DateTime* end);

    AttachmentPtr database_;
    TransactionPtr transaction_;  // the caller's (outer) transaction
    // A caller's transaction whose rollback failed: it may still be open,
    // holding what it wrote, so it is ended before any other operation runs.
    TransactionPtr unfinished_;
    std::shared_ptr<Fb::CallFaults> faults_;  // shared by the connections of every Connect
    Mutex mutex_;
    bool outerLockHeld_ = false;  // this instance's mutex is held for the outer transaction
    // A write in the outer transaction failed where the caller hears nothing
    // of it (a position setter): the transaction must not commit without it.
    bool outerWriteFailed_ = false;
    ReadSizeHints readSizes_;
};

}  // namespace Vaultra
