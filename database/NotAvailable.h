#pragma once
// Operations a back-end does not offer (yet) report it the same way: one error
// record naming the operation, and a false result.

#include "common/Tracing.h"

namespace Vaultra {

inline bool TraceNotAvailable(Common::Tracing::TracingObjectImpl* tracer, const char* operation)
{
    Common::Tracing::Trace(tracer, Common::Tracing::TraceError, "Операция %s недоступна", operation);
    return false;
}

}  // namespace Vaultra
