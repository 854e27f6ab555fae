#include "database/CancelOperations.h"

#include <atomic>

#include "database/firebird/LiveAttachments.h"
#include "database/remote/common/CallsInFlight.h"

namespace Vaultra {

namespace {

std::atomic<unsigned long> cancelsAskedFor{0};

}  // namespace

void CancelLocalOperations()
{
    ++cancelsAskedFor;
    Fb::LiveAttachments::CancelAll();
}

void CancelRemoteOperations()
{
    ++cancelsAskedFor;
    Remote::CallInFlight::CancelAll();
}

unsigned long CancelsAskedFor()
{
    return cancelsAskedFor.load();
}

void CancelOperations()
{
    CancelRemoteOperations();
    CancelLocalOperations();
}

}  // namespace Vaultra
