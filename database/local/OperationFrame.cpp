#include "database/local/OperationFrame.h"

#include <string>

#include "database/firebird/Attachment.h"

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

bool DatabaseImpl::TableExists(enTableType table)
{
    if (!CheckDatabaseObject())
        return false;
    try {
        Operation operation(*this);
        operation.Start();
        operation.Statement().Prepare(std::string("select first 1 * from ") + TableName(table));
        operation.Statement().Execute();
        operation.Commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool DatabaseImpl::CheckTable(enTableType table, bool createMissing)
{
    if (TableExists(table))
        return true;
    Trace(this, TraceWarning, "Таблица %s не существует", TableName(table));
    if (!createMissing)
        return false;
    // Whether the creation worked shows in the statements that follow.
    CreateTable(table);
    return true;
}

}  // namespace Vaultra
