#pragma once
// The caller's transaction for the length of a scope: started on construction,
// rolled back on destruction unless committed. Start and end stay on the
// constructing thread, as IDatabase requires.

#include "database/IDatabase.h"

namespace Vaultra {

class ScopedTransaction {
public:
    explicit ScopedTransaction(IDatabase* database) : database_(database)
    {
        // A transaction that did not start has nothing to end.
        if (!database_->StartTransaction())
            database_ = nullptr;
    }
    ~ScopedTransaction()
    {
        if (database_)
            database_->RollbackTransaction();
    }
    ScopedTransaction(const ScopedTransaction&) = delete;
    ScopedTransaction& operator=(const ScopedTransaction&) = delete;

    bool Started() const { return database_ != nullptr; }

    // Each ends the transaction; the scope's end then does nothing. Whether
    // the transaction committed: never when it did not start.
    bool Commit()
    {
        IDatabase* database = Release();
        return database && database->CommitTransaction();
    }
    void Rollback()
    {
        IDatabase* database = Release();
        if (database)
            database->RollbackTransaction();
    }

private:
    IDatabase* Release()
    {
        IDatabase* database = database_;
        database_ = nullptr;
        return database;
    }

    IDatabase* database_;
};

}  // namespace Vaultra
