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

std::set<std::string> ExistingGenerators(Fb::Statement& statement)
{
    std::set<std::string> names;
    statement.Prepare("select trim(rdb$generator_name) from rdb$generators where coalesce(rdb$system_flag, 0) = 0");
    statement.Execute();
    std::string name;
    while (statement.Fetch()) {
        if (statement.GetString(1, name))
            names.insert(name);
    }
    return names;
}

}  // namespace

bool DatabaseImpl::CreateTable(enTableType table)
{
    const char* name = TableName(table);
    Trace(this, TraceDebug, "Создание таблицы %s", name);
    bool created = false;
    if (!CheckDatabaseObject()) {
        created = false;
    } else if (TableExists(table)) {
        return true;
    } else {
        try {
            // Never the caller's transaction: the table is there for good once
            // this returns, whatever becomes of the caller's transaction.
            auto transaction = std::make_shared<Fb::Transaction>(database_);
            transaction->Start();
            Fb::Statement statement(transaction);
            // A generator outlives its table: one left behind is kept with its
            // value, so that only the missing objects are created.
            const std::set<std::string> leftOver = ExistingGenerators(statement);
            for (const char* sql : CreationStatements(table)) {
                if (leftOver.count(GeneratorOf(sql)) == 0)
                    statement.ExecuteImmediate(sql);
            }
            if (table == tabDBVersion) {
                // The new table can take its row only once it is committed.
                transaction->Commit();
                transaction->Start();
                ExecuteWithCurrentVersion(statement, kInsertVersion);
            }
            transaction->Commit();
            created = true;
        } catch (const std::exception& error) {
            TraceReason(TraceDebug, error);
        }
    }
    if (!created)
        Trace(this, TraceDebug, "Таблица %s не создана", name);
    return created;
}

bool DatabaseImpl::CreateBaseTables()
{
    for (enTableType table : BaseTableOrder()) {
        if (!TableExists(table) && !CreateTable(table)) {
            Trace(this, TraceError, "Невозможно создать таблицу %s", TableName(table));
            return false;
        }
    }
    return true;
}

}  // namespace Vaultra
