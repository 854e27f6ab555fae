#include "database/local/OperationFrame.h"

#include <string>

#include "database/firebird/Attachment.h"
#include "database/firebird/Error.h"

namespace Vaultra {

using Common::Tracing::Trace;
using Common::Tracing::TraceError;
using Common::Tracing::TraceWarning;

bool DatabaseImpl::IsOuterTransactionActive() const
{
    return transaction_ && transaction_->IsStarted();
}

DatabaseImpl::TransactionPtr DatabaseImpl::GetTransaction()
{
    EndUnfinishedTransaction();
    if (IsOuterTransactionActive())
        return transaction_;
    return std::make_shared<Fb::Transaction>(database_);
}

void DatabaseImpl::StartOwnTransaction(const TransactionPtr& transaction)
{
    if (transaction != transaction_)
        transaction->Start();
}

void DatabaseImpl::CommitOwnTransaction(const TransactionPtr& transaction)
{
    if (transaction != transaction_)
        transaction->Commit();
}

void DatabaseImpl::RollbackOwnTransaction(const TransactionPtr& transaction)
{
    if (transaction != transaction_)
        transaction->Rollback();
}

bool DatabaseImpl::CheckDatabaseObject()
{
    if (database_)
        return true;
    Trace(this, TraceError, "Ошибка объекта базы данных");
    return false;
}

// Only the engine's own word that it knows no such table makes it missing;
// any other failure of the check leaves the question open.
bool DatabaseImpl::TableExists(enTableType table)
{
    if (!CheckDatabaseObject())
        throw Fb::Error("no database object");
    try {
        Operation operation(*this);
        operation.Start();
        operation.Statement().Prepare(std::string("select first 1 * from ") + TableName(table));
        operation.Statement().Execute();
        operation.Commit();
        return true;
    } catch (const Fb::Error& error) {
        if (error.Reports(isc_dsql_relation_err))
            return false;
        throw;
    }
}

// A table whose check failed is neither missing nor there: the operation
// fails, or a writer goes on without creating it.
bool DatabaseImpl::CheckTable(enTableType table, bool createMissing)
{
    try {
        if (TableExists(table))
            return true;
    } catch (const std::exception& error) {
        Trace(this, TraceError, "Невозможно проверить наличие таблицы %s", TableName(table));
        TraceReason(TraceError, error);
        return false;
    }
    Trace(this, TraceWarning, "Таблица %s не существует", TableName(table));
    if (!createMissing)
        return false;
    // Whether the creation worked shows in the statements that follow.
    CreateTable(table);
    return true;
}

}  // namespace Vaultra
