#include "archiver/FailingFrames.h"

namespace ArchiverService {

int FailingFrames::ToPassOver(int sn) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = failing_.find(sn);
    return found != failing_.end() && found->second.runs >= kRunsBeforePassingOver ? found->second.frame : -1;
}

FailingFrames::Failing FailingFrames::RunEnded(int sn, int failedFrame)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (failedFrame < 0) {
        failing_.erase(sn);
        return Failing();
    }
    Failing& failing = failing_[sn];
    failing.runs = failing.frame == failedFrame ? failing.runs + 1 : 1;
    failing.frame = failedFrame;
    return failing;
}

}  // namespace ArchiverService
