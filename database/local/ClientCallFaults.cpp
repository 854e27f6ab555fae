#include "database/DatabaseTesting.h"
#include "database/firebird/Attachment.h"
#include "database/local/DatabaseImpl.h"

namespace Vaultra {

bool DatabaseImpl::FailClientCall(long call)
{
    Lock lock(mutex_);
    if (!database_)
        return false;
    database_->Faults().FailCall(call);
    return true;
}

bool DatabaseImpl::ClientCallFailed()
{
    Lock lock(mutex_);
    return database_ && database_->Faults().Failed();
}

namespace Testing {

bool FailClientCall(IDatabase* database, long call)
{
    auto* local = dynamic_cast<DatabaseImpl*>(database);
    return local && local->FailClientCall(call);
}

bool ClientCallFailed(IDatabase* database)
{
    auto* local = dynamic_cast<DatabaseImpl*>(database);
    return local && local->ClientCallFailed();
}

}  // namespace Testing
}  // namespace Vaultra
