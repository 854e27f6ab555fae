#pragma once
// Trace switches carried by library objects, and the Trace function.

#include "common/TraceFile.h"

namespace Common {
namespace Tracing {

enum TraceLevel {
    TraceDebug = 10,
    TraceMessage = 20,
    TraceWarning = 30,
    TraceError = 40,
};

class ITracingObject {
public:
    // May throw like RefImpl's, so that a class can derive from both.
    virtual ~ITracingObject() noexcept(false) {}
    virtual bool IsEnabled() = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Open(const char* title, int flags, int minLevel, const char* path) = 0;
    virtual void SetName(const char* name) = 0;
};

class TracingObjectImpl : public virtual ITracingObject {
public:
    bool IsEnabled() override { return enabled_; }
    void SetEnabled(bool enabled) override { enabled_ = enabled; }
    bool Open(const char* title, int flags, int minLevel, const char* path) override;
    void SetName(const char* name) override;

private:
    bool enabled_ = false;
};

// Writes one record to the module's trace file when the object's switch is on.
// `format` is source text (UTF-8) and is written as Windows-1251; %s arguments
// are the system's narrow (Windows-1251) texts and pass through unchanged.
void Trace(TracingObjectImpl* object, int level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace Tracing
}  // namespace Common
