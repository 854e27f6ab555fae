#include "devices/StopScope.h"

namespace Linkora {

namespace {

thread_local const std::atomic<bool>* threadStop = nullptr;

}  // namespace

StopScope::StopScope(const std::atomic<bool>* stop) : previous_(threadStop)
{
    if (stop)
        threadStop = stop;
}

StopScope::~StopScope()
{
    threadStop = previous_;
}

bool StopRequested()
{
    return threadStop && threadStop->load();
}

}  // namespace Linkora
