/*
 * Implements each operation of the test database service over the local back-end in database_.
 * Each operation hands its work to Db, which runs it through thread_. The work first writes a line
 * to the call log, then lets faults_ (TransactionFaults) inject test failures chosen by serial
 * number, converts wire records with Stored and Sent, and calls the back-end. List reads share
 * ReadList, list writes share WriteList, and journal reads share ReadValue. The transaction calls
 * ask faults_ for a Fault at start, commit and rollback, and act on it before, instead of, or
 * after the back-end's own step.
 */
#include "tests/servers/corba/ServiceServant.h"

#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <list>
#include <thread>
#include <vector>

#include "tests/servers/common/WriteDelay.h"
#include "tests/servers/corba/ServantRecords.h"

namespace CorbaTest {

namespace {

// Longer lists (the tests' large ones) are logged by their count alone.
constexpr CORBA::ULong kLoggedRecords = 16;

}  // namespace

// faults_ is built from whether strict rollbacks were asked for, and thread_ from `concurrent`; Db
// depends on thread_ for every operation, so both must exist before any call is served.
ServiceServant::ServiceServant(Vaultra::IDatabase* database, FILE* callLog, bool concurrent)
    : database_(database), callLog_(callLog), faults_(TestServices::StrictRollbacksAsked()), thread_(concurrent)
{
}

// Writes one line to the call log and flushes it at once. The flush matters because
// CommitTransaction can leave through std::_Exit, which does not flush stdio buffers; without it
// the last logged lines could be lost.
void ServiceServant::Log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vfprintf(callLog_, format, args);
    va_end(args);
    fputc('\n', callLog_);
    fflush(callLog_);
}

// Static so that it can format times inside argument lists; it only forwards to Fields, giving
// "(hour, minute, second, msecond, day, month, year)".
std::string ServiceServant::Text(const CORBACommonData::DateTime& time)
{
    return Fields(time);
}

// Logs each record on its own indented line, but only for lists of at most kLoggedRecords (16). A
// list of 17 logs nothing here, leaving only the count on the call's line written by WriteList.
template <class Sequence>
void ServiceServant::LogRecords(const Sequence& list)
{
    if (list.length() > kLoggedRecords)
        return;
    for (CORBA::ULong i = 0; i < list.length(); ++i)
        Log("  %s", Fields(list[i]).c_str());
}

// The HangSN (9001) sleep runs inside the Db work, so it holds the thread doing database work for
// 30 seconds and then the read goes on as usual. RaiseSN (9002) throws NO_RESOURCES with
// COMPLETED_NO before any database work.
void ServiceServant::ListFault(CORBA::ULong SN)
{
    if (SN == HangSN)
        std::this_thread::sleep_for(std::chrono::seconds(30));
    if (SN == RaiseSN)
        throw CORBA::NO_RESOURCES(0, CORBA::COMPLETED_NO);
}

// Shared body of the list reads. Order: log, tell faults_ the serial number, run the list fault,
// then read. `number` is used only for the log line; the read lambda carries its own table number.
template <class Sequence, class Record, class Read>
CORBA::Boolean ServiceServant::ReadList(const char* name, CORBA::ULong SN, long number, Sequence*& list,
                                        CORBA::Boolean checkCollisions,
                                        CORBACommonData::CollisionIntervals_out collisions, CORBA::Boolean useFilter,
                                        const CORBACommonData::DateTime& beginDt,
                                        const CORBACommonData::DateTime& endDt, Read&& read)
{
    Log("%s SN=%lu number=%ld checkCollisions=%d useFilter=%d beginDt=%s endDt=%s", name,
        static_cast<unsigned long>(SN), number, checkCollisions ? 1 : 0, useFilter ? 1 : 0, Text(beginDt).c_str(),
        Text(endDt).c_str());
    faults_.Named(static_cast<int>(SN));
    ListFault(SN);
    // Both bounds are converted even when useFilter is false; they are simply not passed on then.
    const CommonData::DateTime begin = Stored(beginDt);
    const CommonData::DateTime end = Stored(endDt);
    std::vector<Record> records;
    CommonData::CollisionIntervals spans;
    // Both out sequences are allocated before the back-end read, so a false answer still returns
    // valid empty sequences. If ListFault throws, they are never allocated, and an exception reply
    // carries no out values.
    list = new Sequence;
    collisions = new CORBACommonData::CollisionIntervals;
    // A null begin and end tell the back-end to apply no time filter. The collision spans are
    // gathered into spans whether or not checkCollisions is set, and are sent only on success.
    if (!read(static_cast<int>(SN), records, useFilter ? &begin : nullptr, useFilter ? &end : nullptr,
              static_cast<bool>(checkCollisions), spans))
        return false;
    SendList(records, *list);
    SendList(spans, *collisions.ptr());
    return true;
}

// Shared body of the list writes. DelayWrite runs before Db, so the delay happens on the calling
// thread rather than inside the database work.
template <class Record, class Sequence, class Write>
CORBA::Boolean ServiceServant::WriteList(const char* name, CORBA::ULong SN, const Sequence& list, Write&& write)
{
    TestServices::DelayWrite();
    return Db([&]() -> CORBA::Boolean {
        Log("%s SN=%lu count=%lu", name, static_cast<unsigned long>(SN), static_cast<unsigned long>(list.length()));
        LogRecords(list);
        // The `true` marks this as a write to the device, unlike the plain reads that call Named
        // with one argument.
        faults_.Named(static_cast<int>(SN), true);
        // The wire list is turned into stored records once, so the late-landing callback and the
        // direct write below both use the same vector.
        const std::vector<Record> records = StoredList(list);
        const int sn = static_cast<int>(SN);
        // The callback captures write, sn and records by value, so it stays valid after this
        // call's stack frame is gone. When LandsLate answers true, LoseReply throws, and the
        // direct write below is skipped.
        if (faults_.LandsLate(sn, true, [write, sn, records] { write(sn, records); }))
            LoseReply();
        return write(sn, records);
    });
}

// Devices

CORBA::Boolean ServiceServant::GetDevice(CORBACommonData::Device_out dev)
{
    // dev is allocated before the query, so a false answer still returns a valid Device. Only the
    // first device of the back-end's list is sent; an empty list answers false.
    return Db([&]() -> CORBA::Boolean {
        Log("GetDevice");
        dev = new CORBACommonData::Device;
        std::vector<CommonData::Device> devices;
        if (!database_->GetDeviceList(devices) || devices.empty())
            return false;
        *dev.ptr() = Sent(devices.front());
        return true;
    });
}

CORBA::Boolean ServiceServant::AddDevice(const CORBACommonData::Device& dev)
{
    return Db([&]() -> CORBA::Boolean {
        // The device is logged field by field before conversion, so the log shows what came over
        // the wire, not what was stored.
        Log("AddDevice SN=%ld", static_cast<long>(dev.SN));
        Log("  %s", Fields(dev).c_str());
        faults_.Added(static_cast<int>(dev.SN));
        CommonData::Device device = Stored(dev);
        // The wire has no group, so every device added here is stored in ServiceGroup ("Remote").
        device.Group = ServiceGroup;
        return database_->AddDevice(device);
    });
}

CORBA::Boolean ServiceServant::EditDevice(const CORBACommonData::Device& dev)
{
    return Db([&]() -> CORBA::Boolean {
        Log("EditDevice SN=%ld", static_cast<long>(dev.SN));
        Log("  %s", Fields(dev).c_str());
        faults_.Edited(static_cast<int>(dev.SN));
        CommonData::Device device = Stored(dev);
        // Set again on edit, so an edited device stays in ServiceGroup as well.
        device.Group = ServiceGroup;
        return database_->EditDevice(device);
    });
}

CORBA::Boolean ServiceServant::RemoveDevice(CORBA::ULong SN)
{
    return Db([&]() -> CORBA::Boolean {
        Log("RemoveDevice SN=%lu", static_cast<unsigned long>(SN));
        faults_.Named(static_cast<int>(SN));
        // The wire's unsigned serial number is narrowed to int for the back-end; faults_ sees the
        // same int value.
        return database_->RemoveDevice(static_cast<int>(SN));
    });
}

CORBA::Boolean ServiceServant::AddDeviceList(const CORBACommonData::DeviceList&)
{
    return Db([&]() -> CORBA::Boolean {
        // Logs the call and answers false without touching the database.
        Log("AddDeviceList");
        return false;
    });
}

CORBA::Boolean ServiceServant::EditDeviceList(const CORBACommonData::DeviceList&)
{
    return Db([&]() -> CORBA::Boolean {
        Log("EditDeviceList");
        return false;
    });
}

CORBA::Boolean ServiceServant::GetDeviceList(CORBACommonData::DeviceList_out devList)
{
    return Db([&]() -> CORBA::Boolean {
        Log("GetDeviceList");
        // Allocated before the query, so a failed query still returns an empty list.
        devList = new CORBACommonData::DeviceList;
        std::vector<CommonData::Device> devices;
        if (!database_->GetDeviceList(devices))
            return false;
        SendList(devices, *devList.ptr());
        return true;
    });
}

CORBA::Boolean ServiceServant::RemoveDeviceList(const CORBACommonData::DeviceList&)
{
    return Db([&]() -> CORBA::Boolean {
        Log("RemoveDeviceList");
        return false;
    });
}

CORBA::Boolean ServiceServant::ClearDevices()
{
    return Db([&]() -> CORBA::Boolean {
        Log("ClearDevices");
        return false;
    });
}

// Record readers

#define SERVANT_READ(operation, ...)                                                                     \
    [&](int sn, auto& records, auto* begin, auto* end, bool check, CommonData::CollisionIntervals& spans) { \
        return database_->operation(sn, __VA_ARGS__ records, begin, end, check, spans);                 \
    }

CORBA::Boolean ServiceServant::GetGPSDataList(CORBA::ULong SN, CORBACommonData::GPSDataList_out gpsList,
                                              CORBA::Boolean checkCollisions,
                                              CORBACommonData::CollisionIntervals_out collisions,
                                              CORBA::Boolean useFilter, const CORBACommonData::DateTime& beginDt,
                                              const CORBACommonData::DateTime& endDt)
{
    return Db([&]() -> CORBA::Boolean {
        // The empty last argument to SERVANT_READ leaves __VA_ARGS__ empty, so the back-end is
        // called as (sn, records, begin, end, check, spans). The 0 only fills the log's number
        // field.
        return ReadList<CORBACommonData::GPSDataList, CommonData::GPSData>(
            "GetGPSDataList", SN, 0, gpsList.ptr(), checkCollisions, collisions, useFilter, beginDt, endDt,
            SERVANT_READ(GetGPSDataList, ));
    });
}

CORBA::Boolean ServiceServant::GetSysDataList(CORBA::ULong SN, CORBACommonData::SysDataList_out sysList,
                                              CORBA::Boolean checkCollisions,
                                              CORBACommonData::CollisionIntervals_out collisions,
                                              CORBA::Boolean useFilter, const CORBACommonData::DateTime& beginDt,
                                              const CORBACommonData::DateTime& endDt)
{
    return Db([&]() -> CORBA::Boolean {
        return ReadList<CORBACommonData::SysDataList, CommonData::SysData>(
            "GetSysDataList", SN, 0, sysList.ptr(), checkCollisions, collisions, useFilter, beginDt, endDt,
            SERVANT_READ(GetSysDataList, ));
    });
}

CORBA::Boolean ServiceServant::GetDieselDataList(CORBA::ULong SN, CORBA::Short Num,
                                                 CORBACommonData::DieselDataList_out disList,
                                                 CORBA::Boolean checkCollisions,
                                                 CORBACommonData::CollisionIntervals_out collisions,
                                                 CORBA::Boolean useFilter, const CORBACommonData::DateTime& beginDt,
                                                 const CORBACommonData::DateTime& endDt)
{
    return Db([&]() -> CORBA::Boolean {
        // Num is logged as its signed value but passed on as unsigned short, so a wire Num of -1
        // logs as number=-1 while the back-end receives 65535.
        return ReadList<CORBACommonData::DieselDataList, CommonData::DieselData>(
            "GetDieselDataList", SN, Num, disList.ptr(), checkCollisions, collisions, useFilter, beginDt, endDt,
            SERVANT_READ(GetDieselDataList, static_cast<unsigned short>(Num), ));
    });
}

CORBA::Boolean ServiceServant::GetBitTagList(CORBA::ULong SN, CORBA::Long Num, CORBACommonData::BitTagList_out tagList,
                                             CORBA::Boolean checkCollisions,
                                             CORBACommonData::CollisionIntervals_out collisions,
                                             CORBA::Boolean useFilter, const CORBACommonData::DateTime& beginDt,
                                             const CORBACommonData::DateTime& endDt)
{
    return Db([&]() -> CORBA::Boolean {
        // For the tag lists, Num is placed before records by SERVANT_READ and passed to the
        // back-end unchanged as a CORBA::Long.
        return ReadList<CORBACommonData::BitTagList, CommonData::BitTag>(
            "GetBitTagList", SN, Num, tagList.ptr(), checkCollisions, collisions, useFilter, beginDt, endDt,
            SERVANT_READ(GetBitTagList, Num, ));
    });
}

CORBA::Boolean ServiceServant::GetByteTagList(CORBA::ULong SN, CORBA::Long Num,
                                              CORBACommonData::ByteTagList_out tagList, CORBA::Boolean checkCollisions,
                                              CORBACommonData::CollisionIntervals_out collisions,
                                              CORBA::Boolean useFilter, const CORBACommonData::DateTime& beginDt,
                                              const CORBACommonData::DateTime& endDt)
{
    return Db([&]() -> CORBA::Boolean {
        return ReadList<CORBACommonData::ByteTagList, CommonData::ByteTag>(
            "GetByteTagList", SN, Num, tagList.ptr(), checkCollisions, collisions, useFilter, beginDt, endDt,
            SERVANT_READ(GetByteTagList, Num, ));
    });
}

CORBA::Boolean ServiceServant::GetIntTagList(CORBA::ULong SN, CORBA::Long Num, CORBACommonData::IntTagList_out tagList,
                                             CORBA::Boolean checkCollisions,
                                             CORBACommonData::CollisionIntervals_out collisions,
                                             CORBA::Boolean useFilter, const CORBACommonData::DateTime& beginDt,
                                             const CORBACommonData::DateTime& endDt)
{
    return Db([&]() -> CORBA::Boolean {
        return ReadList<CORBACommonData::IntTagList, CommonData::IntTag>(
            "GetIntTagList", SN, Num, tagList.ptr(), checkCollisions, collisions, useFilter, beginDt, endDt,
            SERVANT_READ(GetIntTagList, Num, ));
    });
}

CORBA::Boolean ServiceServant::GetFloatTagList(CORBA::ULong SN, CORBA::Long Num,
                                               CORBACommonData::FloatTagList_out tagList,
                                               CORBA::Boolean checkCollisions,
                                               CORBACommonData::CollisionIntervals_out collisions,
                                               CORBA::Boolean useFilter, const CORBACommonData::DateTime& beginDt,
                                               const CORBACommonData::DateTime& endDt)
{
    return Db([&]() -> CORBA::Boolean {
        return ReadList<CORBACommonData::FloatTagList, CommonData::FloatTag>(
            "GetFloatTagList", SN, Num, tagList.ptr(), checkCollisions, collisions, useFilter, beginDt, endDt,
            SERVANT_READ(GetFloatTagList, Num, ));
    });
}

// Record writers

#define SERVANT_WRITE(operation) \
    [&](int sn, const auto& records) { return database_->operation(sn, records); }

CORBA::Boolean ServiceServant::AddGPSDataList(CORBA::ULong SN, const CORBACommonData::GPSDataList& gpsList)
{
    // Only Record is named explicitly; Sequence and the write lambda's type are deduced from the
    // arguments.
    return WriteList<CommonData::GPSData>("AddGPSDataList", SN, gpsList, SERVANT_WRITE(AddGPSDataList));
}

CORBA::Boolean ServiceServant::AddSysDataList(CORBA::ULong SN, const CORBACommonData::SysDataList& sysList)
{
    return WriteList<CommonData::SysData>("AddSysDataList", SN, sysList, SERVANT_WRITE(AddSysDataList));
}

CORBA::Boolean ServiceServant::AddDieselDataList(CORBA::ULong SN, const CORBACommonData::DieselDataList& disList)
{
    return WriteList<CommonData::DieselData>("AddDieselDataList", SN, disList, SERVANT_WRITE(AddDieselDataList));
}

CORBA::Boolean ServiceServant::AddBitTagList(CORBA::ULong SN, const CORBACommonData::BitTagList& tagList)
{
    return WriteList<CommonData::BitTag>("AddBitTagList", SN, tagList, SERVANT_WRITE(AddBitTagList));
}

CORBA::Boolean ServiceServant::AddByteTagList(CORBA::ULong SN, const CORBACommonData::ByteTagList& tagList)
{
    return WriteList<CommonData::ByteTag>("AddByteTagList", SN, tagList, SERVANT_WRITE(AddByteTagList));
}

CORBA::Boolean ServiceServant::AddIntTagList(CORBA::ULong SN, const CORBACommonData::IntTagList& tagList)
{
    return WriteList<CommonData::IntTag>("AddIntTagList", SN, tagList, SERVANT_WRITE(AddIntTagList));
}

CORBA::Boolean ServiceServant::AddFloatTagList(CORBA::ULong SN, const CORBACommonData::FloatTagList& tagList)
{
    return WriteList<CommonData::FloatTag>("AddFloatTagList", SN, tagList, SERVANT_WRITE(AddFloatTagList));
}

// Journal bookkeeping

// A value the database cannot read, or one failed on request, is an exception:
// the wire has no other way to say so.
CORBA::Long ServiceServant::ReadValue(int sn, int failSN, bool (Vaultra::IDatabase::*get)(int, int&))
{
    // Shared body of the journal reads. A requested read failure is tested first, and the ||
    // short-circuits, so the database is not read at all in that case. The value starts at 0 but
    // is never returned on failure, because either path throws PERSIST_STORE.
    faults_.Named(sn);
    int value = 0;
    if (faults_.FailRead(sn, failSN) || !(database_->*get)(sn, value))
        throw CORBA::PERSIST_STORE(0, CORBA::COMPLETED_NO);
    return value;
}

CORBA::Long ServiceServant::GetFramePtr(CORBA::ULong SN)
{
    return Db([&]() -> CORBA::Long {
        Log("GetFramePtr SN=%lu", static_cast<unsigned long>(SN));
        // Each journal value has its own fail-on-request serial number, so one test can fail the
        // frame pointer read while the others still answer.
        return ReadValue(static_cast<int>(SN), TestServices::FailFramePtrReadSN, &Vaultra::IDatabase::GetFramePtr);
    });
}

void ServiceServant::SetFramePtr(CORBA::ULong SN, CORBA::Long value)
{
    return Db([&]() -> void {
        Log("SetFramePtr SN=%lu value=%ld", static_cast<unsigned long>(SN), static_cast<long>(value));
        // Marked as a write, as for the list writes. LandsLate is given `false` here where the
        // list writes give `true`; the callback captures this, sn and value by value.
        faults_.Named(static_cast<int>(SN), true);
        const int sn = static_cast<int>(SN);
        if (faults_.LandsLate(sn, false, [this, sn, value] { database_->SetFramePtr(sn, value); }))
            LoseReply();
        // The back-end's result is not reported, since the wire operation returns nothing.
        database_->SetFramePtr(sn, value);
    });
}

CORBA::Long ServiceServant::GetRotationCount(CORBA::ULong SN)
{
    return Db([&]() -> CORBA::Long {
        Log("GetRotationCount SN=%lu", static_cast<unsigned long>(SN));
        // Same path as GetFramePtr, with the rotation counter's own fail-on-request serial number.
        return ReadValue(static_cast<int>(SN), TestServices::FailRotationReadSN, &Vaultra::IDatabase::GetRotationCount);
    });
}

void ServiceServant::SetRotationCount(CORBA::ULong SN, CORBA::Long value)
{
    return Db([&]() -> void {
        Log("SetRotationCount SN=%lu value=%ld", static_cast<unsigned long>(SN), static_cast<long>(value));
        faults_.Named(static_cast<int>(SN), true);
        const int sn = static_cast<int>(SN);
        // Same late-landing scheme as SetFramePtr; a lost reply here means the rotation count is
        // set only when the callback runs.
        if (faults_.LandsLate(sn, false, [this, sn, value] { database_->SetRotationCount(sn, value); }))
            LoseReply();
        database_->SetRotationCount(sn, value);
    });
}

CORBA::Long ServiceServant::GetSessionID(CORBA::ULong SN)
{
    return Db([&]() -> CORBA::Long {
        Log("GetSessionID SN=%lu", static_cast<unsigned long>(SN));
        // Same path as GetFramePtr, with the session id's own fail-on-request serial number.
        return ReadValue(static_cast<int>(SN), TestServices::FailSessionReadSN, &Vaultra::IDatabase::GetSessionID);
    });
}

void ServiceServant::SetSessionID(CORBA::ULong SN, CORBA::Long value)
{
    return Db([&]() -> void {
        Log("SetSessionID SN=%lu value=%ld", static_cast<unsigned long>(SN), static_cast<long>(value));
        faults_.Named(static_cast<int>(SN), true);
        const int sn = static_cast<int>(SN);
        // Same late-landing scheme as SetFramePtr, applied to the session id.
        if (faults_.LandsLate(sn, false, [this, sn, value] { database_->SetSessionID(sn, value); }))
            LoseReply();
        database_->SetSessionID(sn, value);
    });
}

// Table utilities

CORBA::Long ServiceServant::GetRowCount(CORBACommonData::enTableType type, CORBA::ULong SN, CORBA::Short param)
{
    return Db([&]() -> CORBA::Long {
        Log("GetRowCount type=%d SN=%lu param=%d", static_cast<int>(type), static_cast<unsigned long>(SN), param);
        enTableType table;
        // A wire table number beyond the enumeration yields a count of 0, not an exception, so it
        // cannot be told apart from an empty table.
        if (!StoredTable(type, table))
            return 0;
        // param is cast to unsigned short, so a negative wire Short such as -1 reaches the
        // back-end as 65535.
        return database_->GetRowCount(table, static_cast<int>(SN), static_cast<unsigned short>(param));
    });
}

CORBA::Long ServiceServant::GetDieselCount(CORBA::ULong SN)
{
    return Db([&]() -> CORBA::Long {
        Log("GetDieselCount SN=%lu", static_cast<unsigned long>(SN));
        // Passed straight to the back-end; no fault is offered for this read.
        return database_->GetDieselCount(static_cast<int>(SN));
    });
}

void ServiceServant::GetDieselNumbers(CORBA::ULong SN, CORBACommonData::CharSeq_out disNumbers)
{
    return Db([&]() -> void {
        Log("GetDieselNumbers SN=%lu", static_cast<unsigned long>(SN));
        // The requested fault is checked before disNumbers is allocated; an exception reply
        // carries no out value, so nothing is lost.
        if (faults_.FailRead(static_cast<int>(SN), TestServices::FailDieselNumbersSN))
            throw CORBA::PERSIST_STORE(0, CORBA::COMPLETED_NO);
        std::list<unsigned char> numbers;
        // The back-end's result is not checked; a failed read answers with whatever numbers it
        // left in the list, possibly none.
        database_->GetDieselNumbers(static_cast<int>(SN), numbers);
        disNumbers = new CORBACommonData::CharSeq;
        // The length is set first and the sequence is filled by a running index, because std::list
        // offers no indexing. Each number is a byte, 0 to 255.
        disNumbers->length(static_cast<CORBA::ULong>(numbers.size()));
        CORBA::ULong i = 0;
        for (unsigned char number : numbers)
            (*disNumbers.ptr())[i++] = static_cast<CORBA::Char>(number);
    });
}

CORBA::Boolean ServiceServant::ClearTable(CORBACommonData::enTableType type, CORBA::ULong SN, CORBA::Short wParam,
                                          CORBA::Short lParam, CORBA::Boolean useFilter,
                                          const CORBACommonData::DateTime& beginDt,
                                          const CORBACommonData::DateTime& endDt)
{
    return Db([&]() -> CORBA::Boolean {
        Log("ClearTable type=%d SN=%lu wParam=%d lParam=%d useFilter=%d beginDt=%s endDt=%s", static_cast<int>(type),
            static_cast<unsigned long>(SN), wParam, lParam, useFilter ? 1 : 0, Text(beginDt).c_str(),
            Text(endDt).c_str());
        enTableType table;
        // An unknown table number answers false before any conversion or database work.
        if (!StoredTable(type, table))
            return false;
        // Converted even when the filter is off; null pointers are passed in that case, so these
        // values are ignored.
        CommonData::DateTime begin = Stored(beginDt);
        CommonData::DateTime end = Stored(endDt);
        return database_->ClearTable(table, static_cast<int>(SN), static_cast<unsigned short>(wParam),
                                     static_cast<unsigned short>(lParam), useFilter ? &begin : nullptr,
                                     useFilter ? &end : nullptr);
    });
}

CORBA::Boolean ServiceServant::TableDataExist(CORBACommonData::enTableType type, CORBA::ULong SN, CORBA::Short wParam,
                                              CORBA::Short lParam)
{
    return Db([&]() -> CORBA::Boolean {
        Log("TableDataExist type=%d SN=%lu wParam=%d lParam=%d", static_cast<int>(type), static_cast<unsigned long>(SN),
            wParam, lParam);
        enTableType table;
        // As in ClearTable, an unknown table answers false without asking the back-end.
        if (!StoredTable(type, table))
            return false;
        return database_->TableDataExist(table, static_cast<int>(SN), static_cast<unsigned short>(wParam),
                                         static_cast<unsigned short>(lParam));
    });
}

CORBA::Boolean ServiceServant::ReplicateDevice(CORBA::ULong SN, DBService::IDatabase_ptr)
{
    return Db([&]() -> CORBA::Boolean {
        // Logs the call and answers false; the target database reference is never used.
        Log("ReplicateDevice SN=%lu", static_cast<unsigned long>(SN));
        return false;
    });
}

CORBA::Boolean ServiceServant::Replicate(DBService::IDatabase_ptr)
{
    return Db([&]() -> CORBA::Boolean {
        Log("Replicate");
        return false;
    });
}

CORBA::Boolean ServiceServant::GetDataTimeRange(CORBA::ULong SN, CORBACommonData::enTableType type,
                                                CORBACommonData::DateTime& dtBegin, CORBACommonData::DateTime& dtEnd)
{
    return Db([&]() -> CORBA::Boolean {
        Log("GetDataTimeRange SN=%lu type=%d", static_cast<unsigned long>(SN), static_cast<int>(type));
        enTableType table;
        CommonData::DateTime begin;
        CommonData::DateTime end;
        // Both out times are value-initialized before any early return, so a false answer never
        // sends leftover contents from the caller's request.
        dtBegin = CORBACommonData::DateTime{};
        dtEnd = CORBACommonData::DateTime{};
        // The || short-circuits: an unknown table answers false without asking the back-end.
        if (!StoredTable(type, table) || !database_->GetDataTimeRange(static_cast<int>(SN), table, &begin, &end))
            return false;
        dtBegin = Sent(begin);
        dtEnd = Sent(end);
        return true;
    });
}

// Transactions: one thread serves every call, so the transaction spans the
// calls from its start to its end.

void ServiceServant::StartTransaction()
{
    return Db([&]() -> void {
        Log("StartTransaction");
        // Refuse throws before the back-end starts anything. LoseReply starts the transaction and
        // then reports a failed line, so the client sees an error while the server holds an open
        // transaction.
        const TestServices::Fault fault = faults_.OnStart();
        if (fault == TestServices::Fault::Refuse)
            throw CORBA::PERSIST_STORE(0, CORBA::COMPLETED_NO);
        database_->StartTransaction();
        if (fault == TestServices::Fault::LoseReply)
            throw CORBA::COMM_FAILURE(0, CORBA::COMPLETED_MAYBE);
    });
}

void ServiceServant::CommitTransaction()
{
    return Db([&]() -> void {
        Log("CommitTransaction");
        // Faults are acted on in order. Refuse and LoseRequest leave the transaction untouched.
        // End exits the process with a failure code, with neither commit nor rollback.
        const TestServices::Fault fault = faults_.OnCommit();
        if (fault == TestServices::Fault::Refuse)
            throw CORBA::PERSIST_STORE(0, CORBA::COMPLETED_NO);
        if (fault == TestServices::Fault::LoseRequest)
            LoseRequest();
        if (fault == TestServices::Fault::End)
            std::_Exit(EXIT_FAILURE);
        // RollBackInstead discards the work, yet the call returns normally, so the client believes
        // its commit succeeded.
        if (fault == TestServices::Fault::RollBackInstead)
            database_->RollbackTransaction();
        else
            database_->CommitTransaction();
        // faults_ learns the transaction ended only after the back-end has committed or rolled
        // back; it is skipped for every fault that throws or exits above.
        faults_.Ended();
        // Thrown after the commit has happened, so the client sees COMPLETED_MAYBE for work that
        // was in fact committed.
        if (fault == TestServices::Fault::LoseReply)
            throw CORBA::COMM_FAILURE(0, CORBA::COMPLETED_MAYBE);
    });
}

void ServiceServant::RollbackTransaction()
{
    return Db([&]() -> void {
        Log("RollbackTransaction");
        const TestServices::Fault fault = faults_.OnRollback();
        // LoseRequest is tested before Refuse, so a lost rollback request never reaches the
        // refusal path or the back-end.
        if (fault == TestServices::Fault::LoseRequest)
            LoseRequest();
        if (fault == TestServices::Fault::Refuse) {
            Log("  refused");
            // COMPLETED_YES with BAD_INV_ORDER: the call was handled, but the rollback is refused,
            // and the back-end transaction stays open.
            throw CORBA::BAD_INV_ORDER(0, CORBA::COMPLETED_YES);
        }
        database_->RollbackTransaction();
        // Late writes are landed only after the rollback, so they are not part of the transaction
        // this rollback discards.
        faults_.LandLateWrites();
    });
}

// As a reply lost on its way: the caller learns only that the line failed.
void ServiceServant::LoseReply()
{
    // COMPLETED_MAYBE tells the client the work may have been done, which matches callers that
    // throw this only after, or instead of, applying their change.
    Log("  reply lost");
    throw CORBA::COMM_FAILURE(0, CORBA::COMPLETED_MAYBE);
}

// As a request lost on its way: nothing is done, and the caller learns only
// that the line failed.
void ServiceServant::LoseRequest()
{
    // COMPLETED_NO tells the client nothing was done; every caller throws this before any database
    // work.
    Log("  lost");
    throw CORBA::COMM_FAILURE(0, CORBA::COMPLETED_NO);
}

}  // namespace CorbaTest
