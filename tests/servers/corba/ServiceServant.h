#pragma once
// The remote database service of the tests: the CORBA interface over a real
// Firebird database through the local back-end. Every call is written to the
// call log with its arguments, one line each, before it runs.
//
// Faults for the tests, chosen by serial number: a list read of device
// HangSN never answers in time, one of RaiseSN raises a system exception, and
// the transaction steps fail as TransactionFaults says (PERSIST_STORE; a
// strict servant refuses a rollback with BAD_INV_ORDER).
//
// Records arrive and leave through the servant's own conversions
// (ServantRecords.h); each record of a written list of up to 16, and each
// device added or edited, is logged field by field on a line of its own,
// indented by two spaces, after its call's line.

#include <cstdio>
#include <string>
#include <utility>

#include "Vaultra.hh"
#include "common/InterfacePtr.h"
#include "database/IDatabase.h"
#include "tests/servers/common/DatabaseThread.h"
#include "tests/servers/common/TransactionFaults.h"

namespace CorbaTest {

constexpr unsigned HangSN = 9001;
constexpr unsigned RaiseSN = 9002;

// The wire carries no group, and the local back-end stores a device only in
// one: devices arriving from the wire join this one.
constexpr const char* ServiceGroup = "Remote";

class ServiceServant : public POA_DBService::IDatabase {
public:
    // `concurrent`: its calls come on threads of their own, and their database
    // work goes to one thread (DatabaseThread.h).
    ServiceServant(Vaultra::IDatabase* database, FILE* callLog, bool concurrent);

    CORBA::Boolean GetDevice(CORBACommonData::Device_out dev) override;
    CORBA::Boolean AddDevice(const CORBACommonData::Device& dev) override;
    CORBA::Boolean EditDevice(const CORBACommonData::Device& dev) override;
    CORBA::Boolean RemoveDevice(CORBA::ULong SN) override;
    CORBA::Boolean AddDeviceList(const CORBACommonData::DeviceList& devList) override;
    CORBA::Boolean EditDeviceList(const CORBACommonData::DeviceList& devList) override;
    CORBA::Boolean GetDeviceList(CORBACommonData::DeviceList_out devList) override;
    CORBA::Boolean RemoveDeviceList(const CORBACommonData::DeviceList& devList) override;
    CORBA::Boolean ClearDevices() override;

    CORBA::Boolean GetGPSDataList(CORBA::ULong SN, CORBACommonData::GPSDataList_out gpsList,
                                  CORBA::Boolean checkCollisions, CORBACommonData::CollisionIntervals_out collisions,
                                  CORBA::Boolean useFilter, const CORBACommonData::DateTime& beginDt,
                                  const CORBACommonData::DateTime& endDt) override;
    CORBA::Boolean GetSysDataList(CORBA::ULong SN, CORBACommonData::SysDataList_out sysList,
                                  CORBA::Boolean checkCollisions, CORBACommonData::CollisionIntervals_out collisions,
                                  CORBA::Boolean useFilter, const CORBACommonData::DateTime& beginDt,
                                  const CORBACommonData::DateTime& endDt) override;
    CORBA::Boolean GetDieselDataList(CORBA::ULong SN, CORBA::Short Num, CORBACommonData::DieselDataList_out disList,
                                     CORBA::Boolean checkCollisions,
                                     CORBACommonData::CollisionIntervals_out collisions, CORBA::Boolean useFilter,
                                     const CORBACommonData::DateTime& beginDt,
                                     const CORBACommonData::DateTime& endDt) override;
    CORBA::Boolean GetBitTagList(CORBA::ULong SN, CORBA::Long Num, CORBACommonData::BitTagList_out tagList,
                                 CORBA::Boolean checkCollisions, CORBACommonData::CollisionIntervals_out collisions,
                                 CORBA::Boolean useFilter, const CORBACommonData::DateTime& beginDt,
                                 const CORBACommonData::DateTime& endDt) override;
    CORBA::Boolean GetByteTagList(CORBA::ULong SN, CORBA::Long Num, CORBACommonData::ByteTagList_out tagList,
                                  CORBA::Boolean checkCollisions, CORBACommonData::CollisionIntervals_out collisions,
                                  CORBA::Boolean useFilter, const CORBACommonData::DateTime& beginDt,
                                  const CORBACommonData::DateTime& endDt) override;
    CORBA::Boolean GetIntTagList(CORBA::ULong SN, CORBA::Long Num, CORBACommonData::IntTagList_out tagList,
                                 CORBA::Boolean checkCollisions, CORBACommonData::CollisionIntervals_out collisions,
                                 CORBA::Boolean useFilter, const CORBACommonData::DateTime& beginDt,
                                 const CORBACommonData::DateTime& endDt) override;
    CORBA::Boolean GetFloatTagList(CORBA::ULong SN, CORBA::Long Num, CORBACommonData::FloatTagList_out tagList,
                                   CORBA::Boolean checkCollisions, CORBACommonData::CollisionIntervals_out collisions,
                                   CORBA::Boolean useFilter, const CORBACommonData::DateTime& beginDt,
                                   const CORBACommonData::DateTime& endDt) override;

    CORBA::Boolean AddGPSDataList(CORBA::ULong SN, const CORBACommonData::GPSDataList& gpsList) override;
    CORBA::Boolean AddSysDataList(CORBA::ULong SN, const CORBACommonData::SysDataList& sysList) override;
    CORBA::Boolean AddDieselDataList(CORBA::ULong SN, const CORBACommonData::DieselDataList& disList) override;
    CORBA::Boolean AddBitTagList(CORBA::ULong SN, const CORBACommonData::BitTagList& tagList) override;
    CORBA::Boolean AddByteTagList(CORBA::ULong SN, const CORBACommonData::ByteTagList& tagList) override;
    CORBA::Boolean AddIntTagList(CORBA::ULong SN, const CORBACommonData::IntTagList& tagList) override;
    CORBA::Boolean AddFloatTagList(CORBA::ULong SN, const CORBACommonData::FloatTagList& tagList) override;

    CORBA::Long GetFramePtr(CORBA::ULong SN) override;
    void SetFramePtr(CORBA::ULong SN, CORBA::Long value) override;
    CORBA::Long GetRotationCount(CORBA::ULong SN) override;
    void SetRotationCount(CORBA::ULong SN, CORBA::Long value) override;
    CORBA::Long GetSessionID(CORBA::ULong SN) override;
    void SetSessionID(CORBA::ULong SN, CORBA::Long value) override;

    CORBA::Long GetRowCount(CORBACommonData::enTableType type, CORBA::ULong SN, CORBA::Short param) override;
    CORBA::Long GetDieselCount(CORBA::ULong SN) override;
    void GetDieselNumbers(CORBA::ULong SN, CORBACommonData::CharSeq_out disNumbers) override;
    CORBA::Boolean ClearTable(CORBACommonData::enTableType type, CORBA::ULong SN, CORBA::Short wParam,
                              CORBA::Short lParam, CORBA::Boolean useFilter, const CORBACommonData::DateTime& beginDt,
                              const CORBACommonData::DateTime& endDt) override;
    CORBA::Boolean TableDataExist(CORBACommonData::enTableType type, CORBA::ULong SN, CORBA::Short wParam,
                                  CORBA::Short lParam) override;
    CORBA::Boolean ReplicateDevice(CORBA::ULong SN, DBService::IDatabase_ptr toDb) override;
    CORBA::Boolean Replicate(DBService::IDatabase_ptr toDb) override;
    CORBA::Boolean GetDataTimeRange(CORBA::ULong SN, CORBACommonData::enTableType type,
                                    CORBACommonData::DateTime& dtBegin, CORBACommonData::DateTime& dtEnd) override;

    void StartTransaction() override;
    void CommitTransaction() override;
    void RollbackTransaction() override;

private:
    template <class Work>
    auto Db(Work&& work) -> decltype(work())
    {
        return thread_.Run(std::forward<Work>(work));
    }
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    static std::string Text(const CORBACommonData::DateTime& time);
    template <class Sequence>
    void LogRecords(const Sequence& list);
    void ListFault(CORBA::ULong SN);
    [[noreturn]] void LoseRequest();
    [[noreturn]] void LoseReply();
    CORBA::Long ReadValue(int sn, int failSN, bool (Vaultra::IDatabase::*get)(int, int&));

    template <class Sequence, class Record, class Read>
    CORBA::Boolean ReadList(const char* name, CORBA::ULong SN, long number, Sequence*& list,
                            CORBA::Boolean checkCollisions, CORBACommonData::CollisionIntervals_out collisions,
                            CORBA::Boolean useFilter, const CORBACommonData::DateTime& beginDt,
                            const CORBACommonData::DateTime& endDt, Read&& read);
    template <class Record, class Sequence, class Write>
    CORBA::Boolean WriteList(const char* name, CORBA::ULong SN, const Sequence& list, Write&& write);

    Common::InterfacePtr<Vaultra::IDatabase> database_;
    FILE* callLog_;
    TestServices::TransactionFaults faults_;
    TestServices::DatabaseThread thread_;
};

}  // namespace CorbaTest
