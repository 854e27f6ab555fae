#include <set>
#include <string>

#include "database/firebird/Attachment.h"
#include "database/local/OperationFrame.h"
#include "database/local/SchemaStatements.h"

namespace Vaultra {

using Common::Tracing::Trace;
using Common::Tracing::TraceDebug;
using Common::Tracing::TraceError;

namespace {

// A statement of its own, dropped with its cursor before the table's
// statements run.
bool GeneratorExists(const std::shared_ptr<Fb::Transaction>& transaction, const std::string& name)
{
    Fb::Statement statement(transaction);
    statement.Prepare("select count(*) from rdb$generators where rdb$generator_name = ?");
    statement.SetString(1, name);
    statement.Execute();
    int32_t count = 0;
    if (statement.Fetch())
        statement.GetInteger(1, count);
    return count > 0;
}

// The generators of `statements` that exist already.
std::set<std::string> LeftOverGenerators(const std::shared_ptr<Fb::Transaction>& transaction,
                                         const std::vector<const char*>& statements)
{
    std::set<std::string> leftOver;
    for (const char* sql : statements) {
        const std::string generator = GeneratorOf(sql);
        if (!generator.empty() && leftOver.count(generator) == 0 && GeneratorExists(transaction, generator))
            leftOver.insert(generator);
    }
    return leftOver;
}

}  // namespace

bool DatabaseImpl::CreateTable(enTableType table)
{
    const char* name = TableName(table);
    Trace(this, TraceDebug, "Создание таблицы %s", name);
    bool created = false;
    if (!CheckDatabaseObject()) {
        created = false;
    } else {
        try {
            // A check that fails creates nothing.
            if (TableExists(table))
                return true;
            // Never the caller's transaction: the table is there for good once
            // this returns, whatever becomes of the caller's transaction.
            auto transaction = std::make_shared<Fb::Transaction>(database_);
            transaction->Start();
            // A generator outlives its table: one left behind is kept with its
            // value, so that only the missing objects are created.
            const std::set<std::string> leftOver = LeftOverGenerators(transaction, CreationStatements(table));
            Fb::Statement statement(transaction);
            for (const char* sql : CreationStatements(table)) {
                if (leftOver.count(GeneratorOf(sql)) == 0)
                    statement.ExecuteImmediate(sql);
            }
            transaction->Commit();
            // The new table can take its row only once it is committed.
            if (table == tabDBVersion)
                WriteCurrentVersion(database_);
            created = true;
        } catch (const std::exception& error) {
            TraceReason(TraceDebug, error);
        }
    }
    if (!created)
        Trace(this, TraceDebug, "Таблица %s не создана", name);
    return created;
}

// Throws when a table cannot be checked.
bool DatabaseImpl::CreateBaseTables()
{
    for (enTableType table : BaseTableOrder()) {
        // A table another connection made meanwhile is there all the same.
        if (!TableExists(table) && !CreateTable(table) && !TableExists(table)) {
            Trace(this, TraceError, "Невозможно создать таблицу %s", TableName(table));
            return false;
        }
    }
    return true;
}

}  // namespace Vaultra
