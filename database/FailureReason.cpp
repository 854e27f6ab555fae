#include "database/FailureReason.h"

namespace Vaultra {

namespace {

thread_local FailureReason* current = nullptr;

}  // namespace

FailureReason::FailureReason() : outer_(current)
{
    current = this;
}

FailureReason::~FailureReason()
{
    current = outer_;
}

void FailureReason::Keep(const std::string& reason)
{
    if (current)
        current->text_ = reason;
}

}  // namespace Vaultra
