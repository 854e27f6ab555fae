#include "database/remote/soap/SoapLimits.h"

#include "database/remote/soap/SoapItemBudget.h"
#include "stdsoap2.h"

namespace Vaultra {
namespace Soap {

namespace {

// The runtime takes positive time-outs as seconds and negative ones as
// microseconds; microseconds keep short test time-outs exact.
int RuntimeTimeout(std::chrono::milliseconds timeout)
{
    return -static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(timeout).count());
}

// The bound on a whole transfer is kept in seconds only: rounded up.
int RuntimeSeconds(std::chrono::milliseconds timeout)
{
    return static_cast<int>((timeout.count() + 999) / 1000);
}

}  // namespace

void ApplyLimits(struct soap* context, const SoapLimits& limits)
{
    context->maxoccurs = limits.maxItemsPerArray;
    context->maxlength = kMaxTextLength;
    WatchReplies(context);
    context->recv_maxlength = limits.maxReplyBytes;
    context->connect_timeout = RuntimeTimeout(limits.connectTimeout);
    context->send_timeout = RuntimeTimeout(limits.sendTimeout);
    context->recv_timeout = RuntimeTimeout(limits.receiveTimeout);
    context->transfer_timeout = RuntimeSeconds(limits.transferTimeout);
}

}  // namespace Soap
}  // namespace Vaultra
