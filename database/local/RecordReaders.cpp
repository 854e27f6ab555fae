/*
 * Reads device rows from the local database. ExecuteListQuery builds and runs the filtered select,
 * and ReadRecords runs it inside an Operation. ReadRecords fills each record through the family's
 * ReadFields, passes the record's time to a CollisionFilter and hands accepted records to a
 * callback. ReadRecordList gathers them into a vector sized from ReadSizeHints. The public Get
 * functions choose the family, and for GPS they also choose between emitting each record and
 * gathering a list.
 */
#include <string>

#include "database/local/CollisionFilter.h"
#include "database/local/OperationFrame.h"
#include "database/local/RecordFamilies.h"
#include "database/local/TimestampConversion.h"

namespace Vaultra {

using Common::Tracing::Trace;
using Common::Tracing::TraceDebug;
using Common::Tracing::TraceMessage;

namespace {

bool IsTagTable(enTableType table)
{
    // These four tables carry a tag Number column that can be filtered on.
    return table == tabBitTag || table == tabByteTag || table == tabIntTag || table == tabFloatTag;
}

void ReadTime(const Fb::Statement& statement, CommonData::DateTime& time)
{
    // The DateTime column is 3 in every `select *`. If GetTimestamp reports false, the record
    // keeps its default time.
    ISC_TIMESTAMP timestamp;
    if (statement.GetTimestamp(3, timestamp))
        FromTimestamp(timestamp, time);
}

void BindBound(Fb::Statement& statement, int position, const CommonData::DateTime& bound)
{
    // ToTimestamp works on a copy, so the caller's bound is never handed to it.
    CommonData::DateTime time = bound;
    ISC_TIMESTAMP timestamp;
    ToTimestamp(time, timestamp);
    statement.SetTimestamp(position, timestamp);
}

}  // namespace

// Diesel rows are always filtered by engine number, tag rows by tag number
// unless it is negative; both bounds are inclusive.
void DatabaseImpl::ExecuteListQuery(enTableType table, int sn, Fb::Statement& statement, int number,
                                    bool orderByTime, const DateTime* begin, const DateTime* end)
{
    // GPS and Sys callers pass 0 as number, but the filter applies only to Diesel and tag tables.
    // Diesel numbers come in as unsigned short, so they are never negative and always filter.
    const bool filterNumber = table == tabDiesel || (IsTagTable(table) && number >= 0);
    std::string sql = std::string("select * from ") + TableName(table) + " where Device=? ";
    if (filterNumber)
        sql += " and Number=? ";
    if (begin)
        sql += " and DateTime >= ? ";
    if (end)
        sql += " and DateTime <= ? ";
    // Example: Diesel, sn 7, number 2, begin only and orderByTime false gives `select * from
    // Diesel where Device=? and Number=? and DateTime >= ? order by id`. Positions are 1 = 7, 2 =
    // 2, 3 = begin.
    sql += orderByTime ? " order by DateTime " : " order by id ";

    statement.Prepare(sql);
    // Positions go up in the same order the clauses were added, so a missing bound does not shift
    // the ones after it.
    int position = 1;
    statement.SetInteger(position++, sn);
    if (filterNumber)
        statement.SetInteger(position++, number);
    if (begin)
        BindBound(statement, position++, *begin);
    if (end)
        BindBound(statement, position++, *end);
    statement.Execute();
}

// Reads the device's rows of the family's table and hands each delivered
// record to `deliver`. The collision list gets the withheld runs only when the
// whole read succeeds.
template <class Family, class Deliver>
bool DatabaseImpl::ReadRecords(int sn, int number, const DateTime* begin, const DateTime* end,
                               bool checkCollisions, Collisions& collisions, Deliver&& deliver)
{
    Lock lock(mutex_);
    Trace(this, TraceMessage, Family::readText, sn);
    if (!CheckDatabaseObject())
        return false;
    // createMissing is false, so a read never creates a table; a missing one just fails the read.
    if (!CheckTable(Family::table, false))
        return false;
    return Guard(
        false,
        [&] {
            Operation operation(*this);
            operation.Start();
            Fb::Statement& statement = operation.Statement();
            // With collision checking, rows come in id order; without it, they come ordered by
            // DateTime.
            ExecuteListQuery(Family::table, sn, statement, number, !checkCollisions, begin, end);
            CollisionFilter filter(checkCollisions);
            while (statement.Fetch()) {
                typename Family::Record record;
                ReadTime(statement, record.Time);
                Family::ReadFields(statement, record);
                // `deliver` runs while rows are still being fetched. An emitting caller has
                // already passed on the earlier records if a later row or the commit fails.
                if (filter.Accept(record.Time))
                    deliver(record);
            }
            operation.Commit();
            // Finish runs only after Commit returns, so a failed read leaves `collisions` as it
            // was.
            filter.Finish(collisions);
            return true;
        },
        TraceFailure(Family::readFailedText, sn));
}

// The caller's vector is replaced only by a complete read.
template <class Family>
bool DatabaseImpl::ReadRecordList(int sn, int number, std::vector<typename Family::Record>& records,
                                  const DateTime* begin, const DateTime* end, bool checkCollisions,
                                  Collisions& collisions)
{
    Lock lock(mutex_);
    const ReadSizeHints::Query query{Family::table, sn, number, begin, end};
    std::vector<typename Family::Record> read;
    // The reserve uses the count the last identical read delivered, or 0 the first time.
    read.reserve(readSizes_.Expected(query));
    auto append = [&read](const typename Family::Record& record) { read.push_back(record); };
    // A failure returns before Remember, so a failed read leaves the stored hint as it was.
    if (!ReadRecords<Family>(sn, number, begin, end, checkCollisions, collisions, append))
        return false;
    // The stored count is the records kept after collision filtering, which is exactly what an
    // identical read will put into the vector.
    readSizes_.Remember(query, read.size());
    // The swap gives the caller the new records; the old ones go with `read`.
    records.swap(read);
    Trace(this, TraceDebug, "Количество прочитанных элементов: %d", int(records.size()));
    return true;
}

bool DatabaseImpl::GetGPSDataList(int sn, const DateTime* begin, const DateTime* end, bool checkCollisions,
                                  Collisions& collisions)
{
    auto emit = [this](const CommonData::GPSData& record) { EmitReadGPSData(record.Time, record); };
    // Records go straight to EmitReadGPSData without a vector, so this path neither reads nor
    // updates the size hints.
    return ReadRecords<Records::GPS>(sn, 0, begin, end, checkCollisions, collisions, emit);
}

bool DatabaseImpl::GetGPSDataList(int sn, std::vector<CommonData::GPSData>& records, const DateTime* begin,
                                  const DateTime* end, bool checkCollisions, Collisions& collisions)
{
    return ReadRecordList<Records::GPS>(sn, 0, records, begin, end, checkCollisions, collisions);
}

bool DatabaseImpl::GetSysDataList(int sn, std::vector<CommonData::SysData>& records, const DateTime* begin,
                                  const DateTime* end, bool checkCollisions, Collisions& collisions)
{
    return ReadRecordList<Records::Sys>(sn, 0, records, begin, end, checkCollisions, collisions);
}

bool DatabaseImpl::GetDieselDataList(int sn, unsigned short number, std::vector<CommonData::DieselData>& records,
                                     const DateTime* begin, const DateTime* end, bool checkCollisions,
                                     Collisions& collisions)
{
    return ReadRecordList<Records::Diesel>(sn, number, records, begin, end, checkCollisions, collisions);
}

bool DatabaseImpl::GetBitTagList(int sn, int number, std::vector<CommonData::BitTag>& records,
                                 const DateTime* begin, const DateTime* end, bool checkCollisions,
                                 Collisions& collisions)
{
    return ReadRecordList<Records::BitTag>(sn, number, records, begin, end, checkCollisions, collisions);
}

bool DatabaseImpl::GetByteTagList(int sn, int number, std::vector<CommonData::ByteTag>& records,
                                  const DateTime* begin, const DateTime* end, bool checkCollisions,
                                  Collisions& collisions)
{
    return ReadRecordList<Records::ByteTag>(sn, number, records, begin, end, checkCollisions, collisions);
}

bool DatabaseImpl::GetIntTagList(int sn, int number, std::vector<CommonData::IntTag>& records,
                                 const DateTime* begin, const DateTime* end, bool checkCollisions,
                                 Collisions& collisions)
{
    return ReadRecordList<Records::IntTag>(sn, number, records, begin, end, checkCollisions, collisions);
}

bool DatabaseImpl::GetFloatTagList(int sn, int number, std::vector<CommonData::FloatTag>& records,
                                   const DateTime* begin, const DateTime* end, bool checkCollisions,
                                   Collisions& collisions)
{
    return ReadRecordList<Records::FloatTag>(sn, number, records, begin, end, checkCollisions, collisions);
}

bool DatabaseImpl::GetCurrentGPSData(int sn, CommonData::GPSData& record)
{
    Lock lock(mutex_);
    Trace(this, TraceMessage, "Получение текущих GPS данных устройства %d", sn);
    // There is no CheckTable here: a missing gps table shows up as a failed statement, and Guard
    // turns that into the false result.
    if (!CheckDatabaseObject())
        return false;
    return Guard(
        false,
        [&] {
            Operation operation(*this);
            operation.Start();
            Fb::Statement& statement = operation.Statement();
            statement.Prepare("select first 1 * from gps where device = ? order by datetime desc");
            statement.SetInteger(1, sn);
            statement.Execute();
            CommonData::GPSData latest;  // all zero for a device without GPS rows
            if (statement.Fetch()) {
                ReadTime(statement, latest.Time);
                Records::GPS::ReadFields(statement, latest);
            }
            operation.Commit();
            // `record` is assigned only after the commit, so a failure leaves the caller's record
            // untouched.
            record = latest;
            return true;
        },
        [](const std::exception&) {});
}

}  // namespace Vaultra
