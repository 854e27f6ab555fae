#include "database/firebird/Attachment.h"
#include "database/local/OperationFrame.h"
#include "database/local/SchemaStatements.h"

namespace Vaultra {

using Common::Tracing::Trace;
using Common::Tracing::TraceDebug;
using Common::Tracing::TraceError;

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
            for (const char* sql : CreationStatements(table))
                statement.ExecuteImmediate(sql);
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
