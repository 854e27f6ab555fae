// Questions about one device's rows of one table, and their deletion. The
// engine number filters only table Diesel; tag tables are taken whole. A
// missing table is reported and never created. A table that lacks the
// columns a statement names (Device, ObjectGroup, DBVersion; JournalParam for
// everything but an unbounded clear) fails like any other statement.

#include <string>

#include "database/local/OperationFrame.h"
#include "database/local/TimestampConversion.h"

namespace Vaultra {

using Common::Tracing::Trace;
using Common::Tracing::TraceDebug;
using Common::Tracing::TraceError;
using Common::Tracing::TraceMessage;

namespace {

// `head` + table + " where Device=? ", and the engine filter for Diesel.
std::string DeviceRowsSql(const char* head, enTableType table)
{
    std::string sql = std::string(head) + TableName(table) + " where Device=? ";
    if (table == tabDiesel)
        sql += " and Number=? ";
    return sql;
}

// Binds what DeviceRowsSql asks for; returns the next parameter's position.
int BindDeviceRows(Fb::Statement& statement, enTableType table, int sn, unsigned short number)
{
    statement.SetInteger(1, sn);
    if (table != tabDiesel)
        return 2;
    statement.SetInteger(2, number);
    return 3;
}

// The lowest or highest engine number of the device's Diesel rows; -1 when
// it has none.
int EngineBound(Fb::Statement& statement, const char* sql, int sn)
{
    statement.Prepare(sql);
    statement.SetInteger(1, sn);
    statement.Execute();
    int32_t value = -1;
    if (statement.Fetch())
        statement.GetInteger(1, value);
    return value;
}

}  // namespace

// A number that names none of the eleven tables has no name to build a
// statement from.
bool DatabaseImpl::CheckTableArgument(enTableType table)
{
    if (IsTableType(table))
        return true;
    Trace(this, TraceError, "Неизвестная таблица: %d", int(table));
    return false;
}

int DatabaseImpl::GetRowCount(enTableType table, int sn, unsigned short number)
{
    Lock lock(mutex_);
    if (!CheckTableArgument(table))
        return 0;
    const char* name = TableName(table);
    Trace(this, TraceMessage, "Чтение чтение количества строк таблицы: %s, устройства: %d", name, sn);
    if (!CheckDatabaseObject() || !CheckTable(table, false))
        return 0;
    const int count = InTransaction(
        0,
        [&](Fb::Statement& statement) {
            statement.Prepare(DeviceRowsSql("select count(id) from ", table));
            BindDeviceRows(statement, table, sn, number);
            statement.Execute();
            int32_t rows = 0;
            if (statement.Fetch())
                statement.GetInteger(1, rows);
            return int(rows);
        },
        TraceFailure("Невозможно чтение количества строк таблицы: %s, устройства: %d", name, sn));
    Trace(this, TraceDebug, "Значение : %d", count);
    return count;
}

// Highest minus lowest engine number plus one: engines 0 and 2 count as 3.
int DatabaseImpl::GetDieselCount(int sn)
{
    Lock lock(mutex_);
    Trace(this, TraceMessage, "Чтение количества дизелей устройства: %d", sn);
    if (!CheckDatabaseObject() || !CheckTable(tabDiesel, false))
        return 0;
    return InTransaction(
        0,
        [&](Fb::Statement& statement) {
            const int highest = EngineBound(statement, "select max(number) from Diesel where Device=?", sn);
            if (highest == -1)
                return 0;
            const int lowest = EngineBound(statement, "select min(number) from Diesel where Device=?", sn);
            if (lowest == -1)
                return 0;
            const int count = highest - lowest + 1;
            Trace(this, TraceDebug, "Значение : %d", count);
            return count;
        },
        TraceFailure("Невозможно чтение количества дизелей устройства: %d", sn));
}

// The list's earlier content is replaced; a failure leaves it empty. Rows
// without an engine number name no engine and are passed over.
void DatabaseImpl::GetDieselNumbers(int sn, std::list<unsigned char>& numbers)
{
    Lock lock(mutex_);
    Trace(this, TraceMessage, "Чтение номеров дизелей устройства: %d", sn);
    if (!CheckDatabaseObject() || !CheckTable(tabDiesel, false))
        return;
    std::list<unsigned char> found;
    const bool read = InTransaction(
        false,
        [&](Fb::Statement& statement) {
            statement.Prepare("select distinct(number) from Diesel where Device=?");
            statement.SetInteger(1, sn);
            statement.Execute();
            while (statement.Fetch()) {
                int32_t number = 0;
                if (statement.GetInteger(1, number))
                    found.push_back(static_cast<unsigned char>(number & 0xFF));
            }
            return true;
        },
        TraceFailure("Невозможно чтение номеров дизелей устройства: %d", sn));
    if (!read)
        found.clear();
    numbers.swap(found);
}

// Both bounds are inclusive; a null bound leaves that end open. A bound's
// year, month or day of 0 becomes 1 in the caller's record.
bool DatabaseImpl::ClearTable(enTableType table, int sn, unsigned short number, unsigned short, DateTime* begin,
                              DateTime* end)
{
    Lock lock(mutex_);
    if (!CheckTableArgument(table))
        return false;
    const char* name = TableName(table);
    Trace(this, TraceMessage, "Удаление всех записей таблицы: %s, устройства: %d", name, sn);
    if (!CheckDatabaseObject() || !CheckTable(table, false))
        return false;
    std::string sql = DeviceRowsSql("delete from ", table);
    ISC_TIMESTAMP from = {};
    ISC_TIMESTAMP to = {};
    if (begin) {
        sql += " and DateTime >= ? ";
        ToTimestamp(*begin, from);
    }
    if (end) {
        sql += " and DateTime <= ? ";
        ToTimestamp(*end, to);
    }
    return InTransaction(
        false,
        [&](Fb::Statement& statement) {
            statement.Prepare(sql);
            int position = BindDeviceRows(statement, table, sn, number);
            if (begin)
                statement.SetTimestamp(position++, from);
            if (end)
                statement.SetTimestamp(position++, to);
            statement.Execute();
            return true;
        },
        TraceFailure("Невозможно удаление всех записей таблицы: %s, устройства: %d", name, sn));
}

bool DatabaseImpl::TableDataExist(enTableType table, int sn, unsigned short number, unsigned short)
{
    Lock lock(mutex_);
    if (!CheckTableArgument(table))
        return false;
    const char* name = TableName(table);
    Trace(this, TraceMessage, "Проверка наличия данных таблицы: %s, устройства: %d", name, sn);
    if (!CheckDatabaseObject() || !CheckTable(table, false))
        return false;
    return InTransaction(
        false,
        [&](Fb::Statement& statement) {
            statement.Prepare(DeviceRowsSql("select first 1 * from ", table));
            BindDeviceRows(statement, table, sn, number);
            statement.Execute();
            const bool found = statement.Fetch();
            return found;
        },
        TraceFailure("Невозможна проверка наличия данных таблицы: %s, устройства: %d", name, sn));
}

// False, with both times all zero, when the device has no rows in the table.
// A null pointer is not written to.
bool DatabaseImpl::GetDataTimeRange(int sn, enTableType table, DateTime* begin, DateTime* end)
{
    Lock lock(mutex_);
    DateTime first;
    DateTime last;
    if (begin)
        *begin = first;
    if (end)
        *end = last;
    if (!CheckTableArgument(table))
        return false;
    const char* name = TableName(table);
    Trace(this, TraceMessage, "Чтение даты начала и даты окончания данных таблицы: %s, устройства: %d", name, sn);
    if (!CheckDatabaseObject() || !CheckTable(table, false))
        return false;
    const bool found = InTransaction(
        false,
        [&](Fb::Statement& statement) {
            statement.Prepare(std::string("select min(datetime), max(datetime) from ") + name + " where Device=? ");
            statement.SetInteger(1, sn);
            statement.Execute();
            ISC_TIMESTAMP earliest = {};
            ISC_TIMESTAMP latest = {};
            const bool any =
                statement.Fetch() && statement.GetTimestamp(1, earliest) && statement.GetTimestamp(2, latest);
            if (any) {
                FromTimestamp(earliest, first);
                FromTimestamp(latest, last);
            }
            return any;
        },
        TraceFailure("Невозможно чтение даты начала и даты оконченая данных таблицы: %s, устройства: %d", name,
                     sn));
    if (found) {
        if (begin)
            *begin = first;
        if (end)
            *end = last;
    }
    return found;
}

}  // namespace Vaultra
