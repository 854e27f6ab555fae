#include "database/remote/soap/SoapLimits.h"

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

}  // namespace

void ApplyLimits(struct soap* context, const SoapLimits& limits)
{
    context->maxoccurs = limits.maxItemsPerArray;
    context->recv_maxlength = limits.maxReplyBytes;
    context->connect_timeout = RuntimeTimeout(limits.connectTimeout);
    context->send_timeout = RuntimeTimeout(limits.sendTimeout);
    context->recv_timeout = RuntimeTimeout(limits.receiveTimeout);
}

}  // namespace Soap
}  // namespace Vaultra
