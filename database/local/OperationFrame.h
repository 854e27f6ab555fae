#pragma once
// The frame every local operation runs in: the caller's transaction when one
// is started, else a transaction of its own; a statement on it; failures of the
// client library turned into a traced failure result.

#include "database/firebird/Statement.h"
#include "database/firebird/Transaction.h"
#include "database/local/DatabaseImpl.h"

namespace Vaultra {

class DatabaseImpl::Operation {
public:
    explicit Operation(DatabaseImpl& owner)
        : owner_(owner), transaction_(owner.GetTransaction()), statement_(transaction_)
    {
    }

    Fb::Statement& Statement() { return statement_; }

    // Each does nothing while the caller's transaction is active: the caller
    // ends it. An own transaction that is not committed is rolled back when the
    // operation ends.
    void Start() { owner_.StartOwnTransaction(transaction_); }
    void Commit() { owner_.CommitOwnTransaction(transaction_); }
    void Rollback() { owner_.RollbackOwnTransaction(transaction_); }

private:
    DatabaseImpl& owner_;
    TransactionPtr transaction_;
    Fb::Statement statement_;  // released before the transaction ends
};

template <class Result, class Body, class Failure>
Result DatabaseImpl::InTransaction(Result failed, Body&& body, Failure&& onFailure)
{
    return Guard(
        failed,
        [&] {
            Operation operation(*this);
            operation.Start();
            Result result = body(operation.Statement());
            operation.Commit();
            return result;
        },
        onFailure);
}

}  // namespace Vaultra
