#include "database/CancelOperations.h"

#include "database/firebird/LiveAttachments.h"

namespace Vaultra {

void CancelLocalOperations()
{
    Fb::LiveAttachments::CancelAll();
}

}  // namespace Vaultra
