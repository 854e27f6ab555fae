#include "database/WaitStop.h"

namespace Vaultra {

namespace {

thread_local const std::atomic<bool>* threadStop = nullptr;

}  // namespace

WaitStop::WaitStop(const std::atomic<bool>* stop) : outer_(threadStop)
{
    threadStop = stop;
}

WaitStop::~WaitStop()
{
    threadStop = outer_;
}

bool WaitStop::Requested()
{
    return threadStop && threadStop->load();
}

}  // namespace Vaultra
