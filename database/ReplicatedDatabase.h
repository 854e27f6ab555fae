#pragma once
// Replication of one database into another, written once on top of the other
// operations of IDatabase so that every back-end inherits it.

#include "common/Tracing.h"
#include "database/IDatabase.h"

namespace Vaultra {

class ReplicatedDatabase : public virtual IDatabase, public virtual Common::Tracing::TracingObjectImpl {
public:
    bool ReplicateDevice(int sn, Common::InterfacePtr<IDatabase>& dest) override;
    bool Replicate(Common::InterfacePtr<IDatabase>& dest) override;

protected:
    ~ReplicatedDatabase() = default;
};

}  // namespace Vaultra
