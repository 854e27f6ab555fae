/*
 * Keeps the points sorted by the DateTime < and == operators. find and insert test the last point
 * first, since readings mostly land at or after it, and fall back to a binary search;
 * insertMissing merges a whole batch in one linear pass.
 */
#include "app/reports/Series.h"

#include <algorithm>
#include <iterator>

namespace VariableLibrary {

namespace {

bool pointBefore(const SeriesPoint& point, const CommonData::DateTime& time)
{
    return point.time < time;
}

bool pointsInOrder(const SeriesPoint& a, const SeriesPoint& b)
{
    return a.time < b.time;
}

}  // namespace

ValueCell* Series::find(const CommonData::DateTime& time)
{
    if (points_.empty())
        return nullptr;
    if (points_.back().time == time)
        return &points_.back().value;
    if (points_.back().time < time)
        return nullptr;
    // lower_bound gives the first point not before `time`: the match if there is one, else the
    // place it would go.
    auto at = std::lower_bound(points_.begin(), points_.end(), time, pointBefore);
    return at != points_.end() && at->time == time ? &at->value : nullptr;
}

void Series::insert(const CommonData::DateTime& time, const ValueCell& value)
{
    if (points_.empty() || points_.back().time < time) {
        points_.push_back({time, value});
        return;
    }
    auto at = std::lower_bound(points_.begin(), points_.end(), time, pointBefore);
    points_.insert(at, {time, value});
}

void Series::insertMissing(std::vector<SeriesPoint> points)
{
    // std::merge needs both ranges sorted; the stable sort keeps equal times in their given order,
    // and on equal times merge puts the existing point first.
    std::stable_sort(points.begin(), points.end(), pointsInOrder);
    std::vector<SeriesPoint> merged;
    merged.reserve(points_.size() + points.size());
    std::merge(points_.begin(), points_.end(), points.begin(), points.end(), std::back_inserter(merged),
               pointsInOrder);
    points_.swap(merged);
}

}  // namespace VariableLibrary
