#include "database/local/CollisionFilter.h"

namespace Vaultra {

bool CollisionFilter::Check(const CommonData::DateTime& time)
{
    if (!hasPrevious_) {
        hasPrevious_ = true;
    } else if (!runOpen_) {
        if (time < previous_) {
            runOpen_ = true;
            limit_ = previous_;
            runBegin_ = time;
            runEnd_ = time;
        }
    } else if (time > limit_) {
        found_.emplace_back(runBegin_, runEnd_);
        runOpen_ = false;
    } else {
        runEnd_ = time;
    }
    previous_ = time;
    return !runOpen_;
}

void CollisionFilter::Finish(CommonData::CollisionIntervals& collisions)
{
    if (runOpen_) {
        found_.emplace_back(runBegin_, runEnd_);
        runOpen_ = false;
    }
    collisions.splice(collisions.end(), found_);
}

}  // namespace Vaultra
