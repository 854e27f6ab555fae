#pragma once
// The collision check of the record readers: rows read in storage order whose
// time runs backwards are withheld, and each withheld run is reported as the
// interval from its first to its last row.

#include "common/CommonData.h"

namespace Vaultra {

class CollisionFilter {
public:
    // A disabled filter delivers every row and finds nothing.
    explicit CollisionFilter(bool enabled) : enabled_(enabled) {}

    // Whether the row with this time is delivered. Inline for the plain read,
    // which asks for every row.
    bool Accept(const CommonData::DateTime& time) { return !enabled_ || Check(time); }

    // Ends the read: a run still open is reported too. Then hands the runs
    // found over, after what `collisions` holds.
    void Finish(CommonData::CollisionIntervals& collisions);

private:
    bool Check(const CommonData::DateTime& time);

    bool enabled_;
    bool hasPrevious_ = false;
    bool runOpen_ = false;
    CommonData::DateTime previous_;
    CommonData::DateTime limit_;  // the last delivered time before the run
    CommonData::DateTime runBegin_;
    CommonData::DateTime runEnd_;
    CommonData::CollisionIntervals found_;
};

}  // namespace Vaultra
