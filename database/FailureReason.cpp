#include "database/FailureReason.h"

namespace Vaultra {

namespace {

thread_local FailureReason* threadReason = nullptr;

}  // namespace

FailureReason::FailureReason() : outer_(threadReason)
{
    threadReason = this;
}

FailureReason::~FailureReason()
{
    threadReason = outer_;
}

void FailureReason::Keep(const std::string& reason)
{
    if (threadReason)
        threadReason->text_ = reason;
}

}  // namespace Vaultra
