#include "database/CancelOperations.h"

#include "database/firebird/LiveAttachments.h"
#include "database/remote/common/CallsInFlight.h"

namespace Vaultra {

void CancelLocalOperations()
{
    Fb::LiveAttachments::CancelAll();
}

void CancelRemoteOperations()
{
    Remote::CallInFlight::CancelAll();
}

void CancelOperations()
{
    CancelRemoteOperations();
    CancelLocalOperations();
}

}  // namespace Vaultra
