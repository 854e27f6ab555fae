#pragma once
// The points of a computed series, ordered by time to the second. Readings
// arrive in time order, so a point is almost always appended; the vector keeps
// a month of one-second points compact and quick to walk.

#include <cstddef>
#include <vector>

#include "app/reports/ValueCell.h"
#include "common/CommonData.h"

namespace VariableLibrary {

struct SeriesPoint {
    CommonData::DateTime time;
    ValueCell value;
};

class Series {
public:
    void clear() { points_.clear(); }
    void reserve(size_t count) { points_.reserve(count); }
    bool empty() const { return points_.empty(); }
    size_t size() const { return points_.size(); }
    const SeriesPoint& operator[](size_t index) const { return points_[index]; }

    // The point at `time` (to the second), or null.
    ValueCell* find(const CommonData::DateTime& time);
    // Adds a point at `time`, which must not hold one yet.
    void insert(const CommonData::DateTime& time, const ValueCell& value);
    // Adds points whose times hold none yet; they need not be ordered.
    void insertMissing(std::vector<SeriesPoint> points);

private:
    std::vector<SeriesPoint> points_;
};

}  // namespace VariableLibrary
