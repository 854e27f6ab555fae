#include "database/local/OperationFrame.h"

#include <exception>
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

// A connection through a server whose call was aborted after a cancel is
// gone (LiveAttachments.h). Only the first operation of a later call
// connects anew: the call that met the abort fails at once, whatever it had
// still to do. A caller's transaction on it stays, so that the caller's
// further calls in it fail at once too until the caller ends it: what it
// wrote ended with the connection.
DatabaseImpl::TransactionPtr DatabaseImpl::GetTransaction()
{
    const bool callBegins = mutex_.TakeCallBegun();
    if (IsOuterTransactionActive())
        return transaction_;
    if (callBegins)
        ConnectAgainIfGivenUp();
    EndUnfinishedTransaction();
    return std::make_shared<Fb::Transaction>(database_);
}

// The new connection waits for the server as any connect does: a cancel
// ends it.
void DatabaseImpl::ConnectAgainIfGivenUp()
{
    // A connection closed by Disconnect stays closed.
    if (!database_ || !database_->IsAttached() || !database_->GivenUp())
        return;
    Trace(this, TraceWarning, "Соединение с базой данных %s прервано после отмены запроса, подключение заново",
          database_->Database().c_str());
    AttachmentPtr again = database_->Fresh();
    // A failure fails this call; the next one tries again.
    again->Attach();
    database_ = again;
}

void DatabaseImpl::StartOwnTransaction(const TransactionPtr& transaction)
{
    if (transaction != transaction_)
        transaction->Start();
}

// An own transaction's commit whose reply was lost may be carried out, as
// the caller's may: the operation fails, and the trace says that it may be
// carried out all the same.
void DatabaseImpl::CommitOwnTransaction(const TransactionPtr& transaction)
{
    if (transaction == transaction_)
        return;
    try {
        transaction->Commit();
    } catch (const std::exception& error) {
        TraceIfCommitReplyLost(error);
        throw;
    }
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
// that asked fails, and does nothing more (after an abort the connection is
// gone, and a later step would connect anew, past the cancel).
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
