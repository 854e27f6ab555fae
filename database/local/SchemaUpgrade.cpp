// Upgrades of databases written by earlier versions: 1.3 and earlier lack
// Device.ClearDevAfterRead, 1.4 lacks Device.CardCode, 1.5 lacks the object
// groups. Every step looks at the system tables first, so a step that was
// already applied (by hand, or by an upgrade that stopped half-way) is skipped
// rather than failing; the version is written only when every step worked,
// and a version newer than this code knows is left as it is.

#include "common/Cp1251.h"
#include "database/local/OperationFrame.h"
#include "database/local/SchemaStatements.h"

namespace Vaultra {

using Common::Tracing::Trace;
using Common::Tracing::TraceError;

namespace {

const int kCurrentVersion = kVersionMajor * 10 + kVersionMinor;

// The group every device of an upgraded database is put in: id 1, "Группа".
const std::string& InsertFirstGroup()
{
    static const std::string sql = Common::Utf8ToCp1251("insert into ObjectGroup values(1, 'Группа', '')");
    return sql;
}

}  // namespace

bool DatabaseImpl::ReadVersion(int& major, int& minor)
{
    major = 0;
    minor = 0;
    try {
        if (!TableExists(tabDBVersion))
            return true;
        Operation operation(*this);
        operation.Start();
        Fb::Statement& statement = operation.Statement();
        statement.Prepare("select * from DBVersion");
        statement.Execute();
        if (statement.Fetch()) {
            int32_t value = 0;
            if (statement.GetInteger(1, value))
                major = value;
            if (statement.GetInteger(2, value))
                minor = value;
        }
        operation.Commit();
        return true;
    } catch (const std::exception& error) {
        TraceReason(TraceError, error);
        return false;
    }
}

bool DatabaseImpl::WriteVersion()
{
    try {
        if (!TableExists(tabDBVersion))
            return CreateTable(tabDBVersion);
        // A table that lost its row gets it back, or the version would stay
        // unwritten.
        WriteCurrentVersion(database_);
        return true;
    } catch (const std::exception& error) {
        TraceReason(TraceError, error);
        return false;
    }
}

// Throws when table Device cannot be checked.
bool DatabaseImpl::UpgradeSchema()
{
    int major = 0;
    int minor = 0;
    // A version that cannot be read is not guessed at.
    if (!ReadVersion(major, minor))
        return false;
    const int version = major * 10 + minor;
    if (version >= kCurrentVersion)
        return true;
    // Without a Device table there is nothing to upgrade: the base tables are
    // created next, at the current version.
    if (!TableExists(tabDevice)) {
        WriteVersion();
        return true;
    }
    if (version < 14 && !AddDeviceColumn("CLEARDEVAFTERREAD", "alter table Device add ClearDevAfterRead smallint"))
        return true;
    if (version < 15 && !AddDeviceColumn("CARDCODE", "alter table Device add CardCode integer"))
        return true;
    if (version < 16 && !AddObjectGroups())
        return true;
    WriteVersion();
    return true;
}

// Throws on failure.
bool DatabaseImpl::ColumnExists(const char* table, const char* column)
{
    Operation operation(*this);
    operation.Start();
    Fb::Statement& statement = operation.Statement();
    statement.Prepare("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = ? and RDB$FIELD_NAME = ?");
    statement.SetString(1, table);
    statement.SetString(2, column);
    statement.Execute();
    int32_t count = 0;
    if (statement.Fetch())
        statement.GetInteger(1, count);
    operation.Commit();
    return count > 0;
}

bool DatabaseImpl::AddDeviceColumn(const char* column, const char* statement)
{
    try {
        if (ColumnExists("DEVICE", column))
            return true;
        Operation operation(*this);
        operation.Start();
        operation.Statement().ExecuteImmediate(statement);
        operation.Commit();
        return true;
    } catch (const std::exception& error) {
        Trace(this, TraceError, "Ошибка обновления структуры базы данных");
        TraceReason(TraceError, error);
        return false;
    }
}

bool DatabaseImpl::AddObjectGroups()
{
    // What it leaves undone shows in the statements that follow.
    CreateTable(tabObjectGroup);
    try {
        const bool hasColumn = ColumnExists("DEVICE", "OBJECTGROUP");
        Operation operation(*this);
        operation.Start();
        Fb::Statement& statement = operation.Statement();
        if (!hasColumn)
            statement.ExecuteImmediate("alter table Device add ObjectGroup integer");

        statement.Prepare("select count(*) from ObjectGroup where id = 1");
        statement.Execute();
        int32_t firstGroups = 0;
        if (statement.Fetch())
            statement.GetInteger(1, firstGroups);
        if (firstGroups == 0)
            statement.ExecuteImmediate(InsertFirstGroup());

        // The next group gets an id above 1, and the generator never goes back.
        statement.Prepare("select gen_id(Gen_Group_ID, 0) from rdb$database");
        statement.Execute();
        int64_t next = 0;
        if (statement.Fetch())
            statement.GetBigint(1, next);
        if (next < 2)
            statement.ExecuteImmediate("set generator Gen_Group_ID to 2;");

        // The new column can take values only once it is committed.
        operation.Commit();
        operation.Start();
        // Devices that already have a group keep it.
        statement.ExecuteImmediate("update Device set ObjectGroup=1 where ObjectGroup is null");
        operation.Commit();
        return true;
    } catch (const std::exception& error) {
        Trace(this, TraceError, "Ошибка обновления структуры базы данных");
        TraceReason(TraceError, error);
        return false;
    }
}

}  // namespace Vaultra
