#include "app/reports/AnalyticsReadings.h"

#include <algorithm>
#include <climits>

#include "app/reports/DateTimeMath.h"
#include "app/reports/SourceTypes.h"

namespace VariableLibrary {

namespace {

const double kRunThreshold = 100.0;
const double kUnitsPerMinute = 5.0;

int32_t saturate(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int32_t distance(int32_t a, int32_t b)
{
    int64_t d = int64_t(a) - int64_t(b);
    return saturate(d < 0 ? -d : d);
}

bool tagEarlier(const CommonData::IntTag& tag, const CommonData::DateTime& time)
{
    return tag.Time < time;
}

void emitRun(const CommonData::DateTime& time, int64_t run, ReadingSink& sink)
{
    sink.addSample(time, ValueCell::fromFloat(float(double(run) / 1000.0)), KindFloat);
}

}  // namespace

void feedFuelRuns(const std::vector<CommonData::IntTag>& records, bool rising, ReadingSink& sink)
{
    if (records.empty())
        return;
    int64_t previous = records[0].Value;
    CommonData::DateTime previousTime = records[0].Time;
    int64_t run = 0;
    for (size_t i = 1; i < records.size(); ++i) {
        int64_t value = records[i].Value;
        const CommonData::DateTime& time = records[i].Time;
        int64_t step = rising ? value - previous : previous - value;
        // A step within one second always counts (the rate is infinite).
        double minutes = double(secondsBetween(previousTime, time)) / 60.0;
        if (step > 0 && double(step) / minutes > kUnitsPerMinute) {
            run += step;
        } else if (float(run) > kRunThreshold) {
            emitRun(time, run, sink);
            run = 0;
        }
        previous = value;
        previousTime = time;
    }
    // A run still growing when the data ends is a refuel (or drain) too.
    if (float(run) > kRunThreshold)
        emitRun(previousTime, run, sink);
}

int32_t ChangeFilter::filter(int32_t value)
{
    if (first_) {
        first_ = false;
        held_ = value;
        return value;
    }
    direction_ = value > held_ ? 1 : value < held_ ? 2 : 0;
    if (direction_ != 0 && direction_ != acceptedDirection_) {
        if (int64_t(distance(value, held_)) < int64_t(threshold_))
            return held_;
        acceptedDirection_ = direction_;
    }
    held_ = value;
    return value;
}

void feedTagChanges(const std::vector<CommonData::IntTag>& records, int32_t threshold, bool rises,
                    ReadingSink& sink)
{
    if (records.empty())
        return;
    const int rising = 1;
    const int falling = 2;
    const int emitOn = rises ? falling : rising;
    ChangeFilter filter(threshold);
    int32_t previous = filter.filter(records[0].Value);
    CommonData::DateTime previousTime = records[0].Time;
    int32_t runStart = previous;
    int previousState = 0;
    for (size_t i = 1; i < records.size(); ++i) {
        int32_t value = filter.filter(records[i].Value);
        if (value == previous)
            continue;
        int state = value > previous ? rising : falling;
        if (state != previousState) {
            if (state == emitOn)
                sink.addSample(previousTime, ValueCell::fromInt(distance(previous, runStart)), KindInt);
            runStart = previous;
        }
        previousTime = records[i].Time;
        previous = value;
        previousState = state;
    }
    if (previousState != 0 && previousState != emitOn)
        sink.addSample(previousTime, ValueCell::fromInt(distance(previous, runStart)), KindInt);
}

void findTruckMatches(int sourceType, int32_t cardCode, int32_t truckSerial,
                      const std::vector<CommonData::IntTag>& cardTags, const std::vector<CommonData::IntTag>& valueTags,
                      std::vector<TruckMatch>& matches)
{
    auto byTime = [](const CommonData::IntTag& a, const CommonData::IntTag& b) { return a.Time < b.Time; };
    bool valuesOrdered = std::is_sorted(valueTags.begin(), valueTags.end(), byTime);
    for (const CommonData::IntTag& card : cardTags) {
        if (card.Value != cardCode)
            continue;
        if (sourceType == TruckSerialSource) {
            matches.push_back({card.Time, truckSerial});
            continue;
        }
        auto found = valuesOrdered ? std::lower_bound(valueTags.begin(), valueTags.end(), card.Time, tagEarlier)
                                   : std::find_if(valueTags.begin(), valueTags.end(),
                                                  [&](const CommonData::IntTag& v) { return !(v.Time < card.Time); });
        if (found != valueTags.end() && found->Time == card.Time)
            matches.push_back({card.Time, found->Value});
    }
}

void feedTruckMatches(std::vector<TruckMatch> matches, ReadingSink& sink)
{
    std::stable_sort(matches.begin(), matches.end(),
                     [](const TruckMatch& a, const TruckMatch& b) { return a.time < b.time; });
    for (const TruckMatch& match : matches)
        sink.addSample(match.time, ValueCell::fromInt(match.value), KindInt);
}

}  // namespace VariableLibrary
