#pragma once
// The one interface through which the desktop program and the archiver reach
// stored telemetry, whatever stores it. Instances come from DatabaseFactory,
// are held in Common::InterfacePtr and never deleted by callers. No operation
// throws: failures are a false, 0 or empty result and a trace record.

#include <list>
#include <string>
#include <vector>

#include "common/CommonData.h"
#include "common/InterfacePtr.h"
#include "common/Ref.h"
#include "common/TableType.h"
#include "common/Tracing.h"
#include "database/IReaddataCaller.h"

namespace Vaultra {

// "Все группы" (all groups) in Windows-1251: the pseudo-group of every device.
// No stored group bears this name.
inline const char* const AllGroupsName = "\xC2\xF1\xE5 \xE3\xF0\xF3\xEF\xEF\xFB";

class IDatabase : public virtual Common::IRef,
                  public virtual IReaddata_caller,
                  public virtual Common::Tracing::ITracingObject {
public:
    using DateTime = CommonData::DateTime;
    using Collisions = std::list<CommonData::DateTimeInterval>;

    // Connection
    virtual bool Connect(const char* server, const char* database, const char* user, const char* password,
                         bool createIfMissing) = 0;
    virtual void Disconnect() = 0;
    virtual bool CheckConnection(const char* server, const char* database, const char* user,
                                 const char* password) = 0;
    virtual bool IsConnected() = 0;
    virtual void GetConnectionInfo(std::string& server, std::string& database, std::string& user) = 0;

    // Devices
    virtual bool GetDevice(CommonData::Device& device) = 0;
    virtual bool AddDevice(const CommonData::Device& device) = 0;
    virtual bool EditDevice(const CommonData::Device& device) = 0;
    virtual bool RemoveDevice(int sn) = 0;
    virtual bool AddDeviceList(const std::vector<CommonData::Device>& devices) = 0;
    virtual bool EditDeviceList(const std::vector<CommonData::Device>& devices) = 0;
    virtual bool GetDeviceList(std::vector<CommonData::Device>& devices) = 0;
    virtual bool RemoveDeviceList(const std::vector<CommonData::Device>& devices) = 0;
    virtual bool ClearDevices() = 0;

    // Record readers: a null bound leaves that end open. Without the collision
    // check in time order; with it in storage order, runs whose time went
    // backwards withheld and appended to `collisions`.
    virtual bool GetGPSDataList(int sn, const DateTime* begin, const DateTime* end, bool checkCollisions,
                                Collisions& collisions) = 0;
    virtual bool GetGPSDataList(int sn, std::vector<CommonData::GPSData>& records, const DateTime* begin,
                                const DateTime* end, bool checkCollisions, Collisions& collisions) = 0;
    virtual bool GetSysDataList(int sn, std::vector<CommonData::SysData>& records, const DateTime* begin,
                                const DateTime* end, bool checkCollisions, Collisions& collisions) = 0;
    virtual bool GetDieselDataList(int sn, unsigned short number, std::vector<CommonData::DieselData>& records,
                                   const DateTime* begin, const DateTime* end, bool checkCollisions,
                                   Collisions& collisions) = 0;
    // A negative tag number reads every tag.
    virtual bool GetBitTagList(int sn, int number, std::vector<CommonData::BitTag>& records, const DateTime* begin,
                               const DateTime* end, bool checkCollisions, Collisions& collisions) = 0;
    virtual bool GetByteTagList(int sn, int number, std::vector<CommonData::ByteTag>& records,
                                const DateTime* begin, const DateTime* end, bool checkCollisions,
                                Collisions& collisions) = 0;
    virtual bool GetIntTagList(int sn, int number, std::vector<CommonData::IntTag>& records, const DateTime* begin,
                               const DateTime* end, bool checkCollisions, Collisions& collisions) = 0;
    virtual bool GetFloatTagList(int sn, int number, std::vector<CommonData::FloatTag>& records,
                                 const DateTime* begin, const DateTime* end, bool checkCollisions,
                                 Collisions& collisions) = 0;

    // Record writers
    virtual bool AddGPSDataList(int sn, const std::vector<CommonData::GPSData>& records) = 0;
    virtual bool AddSysDataList(int sn, const std::vector<CommonData::SysData>& records) = 0;
    virtual bool AddDieselDataList(int sn, const std::vector<CommonData::DieselData>& records) = 0;
    virtual bool AddBitTagList(int sn, const std::vector<CommonData::BitTag>& records) = 0;
    virtual bool AddByteTagList(int sn, const std::vector<CommonData::ByteTag>& records) = 0;
    virtual bool AddIntTagList(int sn, const std::vector<CommonData::IntTag>& records) = 0;
    virtual bool AddFloatTagList(int sn, const std::vector<CommonData::FloatTag>& records) = 0;

    // Journal read position of each device. A getter returns false when the
    // value could not be read, so that a failed read is never taken for a
    // device read from the start; a device without a stored value reads 0.
    virtual bool GetFramePtr(int sn, int& value) = 0;
    virtual void SetFramePtr(int sn, int value) = 0;
    virtual bool GetRotationCount(int sn, int& value) = 0;
    virtual void SetRotationCount(int sn, int value) = 0;
    virtual bool GetSessionID(int sn, int& value) = 0;
    virtual void SetSessionID(int sn, int value) = 0;

    // Table utilities
    virtual int GetRowCount(enTableType table, int sn, unsigned short number) = 0;
    virtual int GetDieselCount(int sn) = 0;
    virtual void GetDieselNumbers(int sn, std::list<unsigned char>& numbers) = 0;
    virtual bool ClearTable(enTableType table, int sn, unsigned short number, unsigned short lParam,
                            DateTime* begin, DateTime* end) = 0;
    virtual bool TableDataExist(enTableType table, int sn, unsigned short number, unsigned short lParam) = 0;

    // Replication into another database
    virtual bool ReplicateDevice(int sn, Common::InterfacePtr<IDatabase>& dest) = 0;
    virtual bool Replicate(Common::InterfacePtr<IDatabase>& dest) = 0;

    virtual bool GetDataTimeRange(int sn, enTableType table, DateTime* begin, DateTime* end) = 0;

    // The caller's (outer) transaction: every operation until commit or
    // rollback joins it. The thread that starts it must end it: from start to
    // commit or rollback the instance belongs to that thread, and operations of
    // other threads wait until it ends, so they never join it. A thread that
    // starts it must therefore not wait for another thread that uses the
    // instance. ScopedTransaction keeps start and end on one thread and rolls
    // back on every path that does not commit.
    // Start and commit say whether they succeeded: a start that fails leaves
    // the instance free and nothing to end; a commit that fails rolls back what
    // it still can, so the transaction is over either way. A transaction whose
    // rollback failed or went unanswered is rolled back again before the
    // instance's next operation, which fails while that fails too: no
    // operation ever runs inside it.
    virtual bool StartTransaction() = 0;
    virtual bool CommitTransaction() = 0;
    virtual void RollbackTransaction() = 0;

    virtual bool GetCurrentGPSData(int sn, CommonData::GPSData& record) = 0;
    virtual bool ReservedOperation(int, int) = 0;

    // Groups
    virtual bool GetGroup(CommonData::DeviceGroup& group) = 0;
    virtual bool GetGroupList(std::vector<CommonData::DeviceGroup>& groups) = 0;
    virtual bool AddGroup(const CommonData::DeviceGroup& group) = 0;
    virtual bool RemoveGroup(const std::string& name) = 0;
    virtual bool RenameGroup(const std::string& oldName, const std::string& newName) = 0;
    virtual bool GetGroupDeviceList(const std::string& group, std::vector<CommonData::Device>& devices) = 0;

protected:
    ~IDatabase() = default;
};

}  // namespace Vaultra
