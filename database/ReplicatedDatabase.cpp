#include "database/ReplicatedDatabase.h"

#include "database/NotAvailable.h"

namespace Vaultra {

// Replication is not available yet: both operations report it and copy nothing.
bool ReplicatedDatabase::ReplicateDevice(int sn, Common::InterfacePtr<IDatabase>&)
{
    Common::Tracing::Trace(this, Common::Tracing::TraceMessage, "Репликация данных устройства: %d", sn);
    return TraceNotAvailable(this, "ReplicateDevice");
}

bool ReplicatedDatabase::Replicate(Common::InterfacePtr<IDatabase>&)
{
    Common::Tracing::Trace(this, Common::Tracing::TraceMessage, "Репликация базы данных");
    return TraceNotAvailable(this, "Replicate");
}

}  // namespace Vaultra
