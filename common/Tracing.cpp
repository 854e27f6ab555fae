#include "common/Tracing.h"

namespace Common {
namespace Tracing {

bool TracingObjectImpl::Open(const char* title, int flags, int minLevel, const char* path)
{
    return ModuleTraceFile().Open(title, flags, minLevel, path);
}

void TracingObjectImpl::SetName(const char* name)
{
    ModuleTraceFile().SetName(name);
}

void Trace(TracingObjectImpl* object, int level, const char* format, ...)
{
    if (!object || !object->IsEnabled())
        return;
    va_list args;
    va_start(args, format);
    ModuleTraceFile().Record(level, format, args);
    va_end(args);
}

}  // namespace Tracing
}  // namespace Common
