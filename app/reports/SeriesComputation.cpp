/*
 * Turns a stream of readings into a Series as the series settings ask. addSample may first scale a
 * reading to a float, then gives it to the accumulator of its kind (byte, integer or float), which
 * holds the previous reading, the current interval and a running minimum or maximum and decides
 * whether a point is stored; storePoint then writes it as the value type asks. The accumulated,
 * pending value and pending time members are shared by the three accumulators. With a scale, an
 * interval's point is stored when a later reading closes it, so finish must follow the last
 * reading to store the open interval and, if asked, fill the gaps with zeros.
 */
#include "app/reports/SeriesComputation.h"

#include <cmath>
#include <vector>

#include "app/reports/DateTimeMath.h"
#include "app/reports/NumberText.h"

namespace VariableLibrary {

namespace {

// Arithmetic in a sample's own kind: bytes and integers wrap, floats are
// 32-bit.
template <class T>
struct KindOps;

template <>
struct KindOps<int8_t> {
    // Wraps within 8 bits: 100 + 100 gives -56.
    static int8_t add(int8_t a, int8_t b) { return int8_t(uint8_t(a) + uint8_t(b)); }
    static int8_t sub(int8_t a, int8_t b) { return int8_t(uint8_t(a) - uint8_t(b)); }
    static ValueCell cell(int8_t v) { return ValueCell::fromByte(v); }
    static int8_t from(const ValueCell& c) { return c.asByte(); }
};

template <>
struct KindOps<int32_t> {
    // Computed in uint32_t so that overflow wraps, e.g. INT32_MAX + 1 gives INT32_MIN, where
    // signed addition would be undefined.
    static int32_t add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
    static int32_t sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
    static ValueCell cell(int32_t v) { return ValueCell::fromInt(v); }
    static int32_t from(const ValueCell& c) { return c.asInt(); }
};

template <>
struct KindOps<float> {
    static float add(float a, float b) { return a + b; }
    static float sub(float a, float b) { return a - b; }
    static ValueCell cell(float v) { return ValueCell::fromFloat(v); }
    static float from(const ValueCell& c) { return c.asFloat(); }
};

// Length of one unit in seconds for skipTowards, which asks only for minutes, hours and days;
// every other unit also gets 86400.
int64_t secondsOfUnit(int unit)
{
    switch (unit) {
    case ScaleMinutes:
        return 60;
    case ScaleHours:
        return 3600;
    default:
        return 86400;
    }
}

}  // namespace

EffectiveScale effectiveScale(const SeriesSettings& settings)
{
    EffectiveScale scale;
    // A shift length below 1 falls back to 8 hours.
    scale.shiftHours = settings.shiftHourCount >= 1 ? settings.shiftHourCount : 8;
    // Shift work overrides the report scale: each interval is one shift of shiftHours hours, even
    // with useScale off.
    if (settings.shiftWork) {
        scale.use = true;
        scale.unit = ScaleHours;
        scale.count = scale.shiftHours;
        return scale;
    }
    // An invalid unit or a count below 1 leaves the scale off, so readings are stored without
    // intervals.
    if (settings.useScale && isValidScale(settings.scaleIntervalType, settings.scaleIntervalValue)) {
        scale.use = true;
        scale.unit = settings.scaleIntervalType;
        scale.count = settings.scaleIntervalValue;
    }
    return scale;
}

SeriesComputation::SeriesComputation(const SeriesSettings& settings, int resultKind, Series& series)
    : settings_(settings), scale_(effectiveScale(settings)), resultKind_(resultKind), series_(series)
{
}

void SeriesComputation::expectReadings(size_t count)
{
    // Only a table without a scale keeps a point for each reading, so only then does the expected
    // count size the series.
    if (settings_.valType == ValTable && !scale_.use)
        series_.reserve(series_.size() + count);
}

void SeriesComputation::addSample(const DateTime& time, ValueCell value, int kind)
{
    // Readings of an unknown kind are dropped.
    if (kind < KindBool || kind > KindDuration)
        return;
    // A non-zero multiplier turns every kind, bool included, into a float product that is then
    // accumulated as a float; e.g. with multiplier 0.5 a reading whose real value is 7 becomes
    // 3.5.
    if (settings_.multiplier != 0.0f) {
        value = ValueCell::fromFloat(float(value.toReal(kind)) * settings_.multiplier);
        kind = KindFloat;
    }
    DateTime at = time;
    bool store = false;
    switch (kind) {
    case KindBool:
        // A boolean is stored as it comes, with no calculation or interval, and does not become
        // the kind that finish flushes.
        accumulated_ = value;
        store = true;
        break;
    case KindByte:
        store = accumulate(bytes_, value.asByte(), at);
        break;
    case KindInt:
    case KindDuration:
        store = accumulate(ints_, value.asInt(), at);
        break;
    case KindFloat:
        store = accumulate(floats_, value.asFloat(), at);
        break;
    }
    if (kind != KindBool)
        activeKind_ = kind;
    // With a scale, placeInInterval has moved `at` to the interval start.
    if (store)
        storePoint(accumulated_, at, kind);
}

template <class T>
bool SeriesComputation::accumulate(Accumulator<T>& a, T v, DateTime& time)
{
    // Numbers produce points only under the integral or the difference calculation; any other calc
    // type drops the reading and changes nothing.
    const int calcType = settings_.calcType;
    if (calcType != CalcIntegral && calcType != CalcDifferential)
        return false;

    // The first reading of the computation resets the state; under the
    // difference calculation it only primes the differences.
    if (!a.primed) {
        restart(a, v, time);
        if (calcType == CalcDifferential)
            return false;
    }
    // Updated before any later return, so a zero or unchanged reading still becomes the base of
    // the next difference.
    T previous = a.previous;
    a.previous = v;

    // A total ignores intervals: each reading goes to addToTotal and the single point is rewritten
    // at the reading's time.
    if (settings_.valType == ValTotal)
        return addToTotal(v, previous);

    // The first interval starts at the reading's own time, or at the start of its shift under
    // shift work; each later one starts where the last one ended.
    if (scale_.use && a.newIntervalNeeded) {
        DateTime from = a.end;
        if (a.firstInterval)
            from = settings_.shiftWork ? shiftStart(time, settings_.shiftBegin, scale_.shiftHours) : time;
        openInterval(a, from);
    }
    // Set only after openInterval, which has stepped to the interval holding the previous reading,
    // the one that closed the last interval.
    a.previousTime = time;
    if (calcType == CalcDifferential && !takeDifference(a, v, previous))
        return false;

    bool store = placeInInterval(a, v, time);
    if (!showByValType(a))
        store = false;
    if (store && scale_.use)
        a.intervalValue = v;  // the reading that closed the interval opens the next
    // Kept as the value finish stores if no later reading closes the interval.
    pendingValue_ = accumulated_;
    return store;
}

template <class T>
void SeriesComputation::restart(Accumulator<T>& a, T v, const DateTime& time)
{
    // Resets only this kind's accumulator, yet also clears the pending state shared by all kinds.
    a = Accumulator<T>();
    a.primed = true;
    a.previous = v;
    a.previousTime = time;
    pending_ = false;
    pendingValue_ = ValueCell();
}

template <class T>
bool SeriesComputation::addToTotal(T v, T previous)
{
    using Ops = KindOps<T>;
    // A zero reading adds nothing, yet a point is still stored and the caller has made it the
    // previous reading; e.g. 5, 0, 8 under the difference calculation add 8 - 0 = 8 for the last
    // one.
    if (v != T(0)) {
        if (settings_.calcType == CalcDifferential)
            v = Ops::sub(v, previous);
        accumulated_ = Ops::cell(Ops::add(Ops::from(accumulated_), v));
    }
    return true;
}

template <class T>
bool SeriesComputation::takeDifference(Accumulator<T>& a, T& v, T previous)
{
    using Ops = KindOps<T>;
    if (v == previous) {
        // An unchanged reading adds nothing and never closes an interval;
        // what is pending is the interval's value, or the minimum or maximum
        // seen so far.
        bool tracked = (settings_.valType == ValMinimum || settings_.valType == ValMaximum) && !a.trackerUnset;
        accumulated_ = pendingValue_ = Ops::cell(tracked ? a.tracker : a.intervalValue);
        pendingTime_ = a.start;
        return false;
    }
    if (v == T(0))
        return false;  // skipped, but it has become the previous reading
    // From here v is the change since the previous reading, wrapping in the kind's arithmetic;
    // e.g. 100 then 130 gives 30.
    v = Ops::sub(v, previous);
    return true;
}

template <class T>
bool SeriesComputation::placeInInterval(Accumulator<T>& a, T v, DateTime& time)
{
    // Without a scale each reading is its own point at its own time.
    if (!scale_.use) {
        pendingTime_ = time;
        a.intervalValue = v;
        return true;
    }
    pendingTime_ = a.start;
    // A reading exactly at the end still belongs to the interval; only a later one closes it, and
    // its value is not added to the closed interval.
    bool closes = isLater(time, a.end);
    if (closes) {
        // The reading closes the interval and opens the next one.
        a.newIntervalNeeded = true;
        pending_ = false;
    } else {
        // The difference calculation sums the changes in the interval and the integral keeps the
        // last reading; e.g. changes 3 and 4 in one interval give 7.
        a.intervalValue = settings_.calcType == CalcDifferential ? KindOps<T>::add(a.intervalValue, v) : v;
    }
    // The point is written at the interval start, not at the reading's time.
    time = a.start;
    return closes;
}

template <class T>
bool SeriesComputation::showByValType(Accumulator<T>& a)
{
    using Ops = KindOps<T>;
    // The first value shown seeds the minimum or maximum.
    if (a.trackerUnset) {
        a.tracker = a.intervalValue;
        a.trackerUnset = false;
    }
    switch (settings_.valType) {
    case ValTable:
    case ValAverage:  // the mean is taken over the stores
        accumulated_ = Ops::cell(a.intervalValue);
        return true;
    case ValMinimum:
        if (a.intervalValue < a.tracker)
            a.tracker = a.intervalValue;
        accumulated_ = Ops::cell(a.tracker);
        return true;
    case ValMaximum:
        if (a.intervalValue > a.tracker)
            a.tracker = a.intervalValue;
        accumulated_ = Ops::cell(a.tracker);
        return true;
    // A counter shows nothing of the value; storePoint only counts the stores.
    case ValCounter:
        return true;
    // A total never comes here; any other value type stores nothing.
    default:
        return false;
    }
}

template <class T>
void SeriesComputation::openInterval(Accumulator<T>& a, const DateTime& from)
{
    // False only for the very first interval, which is truncated to its unit; later intervals
    // start at the last end.
    const bool afterClose = !a.firstInterval;
    a.start = from;
    nextInterval(a.start, a.end, !afterClose, scale_.unit, scale_.count);
    a.firstInterval = false;
    a.newIntervalNeeded = false;
    // Step on to the interval that holds the reading which closed the last
    // one; under shift work every shift passed over shows as zero.
    while (isLater(a.previousTime, a.end)) {
        // Under shift work each passed shift gets a zero point, up to kMaxFilledPoints in all;
        // beyond that, or without shift work, skipTowards jumps whole intervals and the loop then
        // steps one at a time.
        if (settings_.shiftWork && filledPoints_ < kMaxFilledPoints) {
            storeZero(a.start);
        } else {
            skipTowards(a.start, a.end, a.previousTime);
            if (!isLater(a.previousTime, a.end))
                break;
        }
        DateTime next = addUnits(a.end, scale_.unit, scale_.count);
        // At the saturated end of the calendar addUnits no longer moves forward, and the loop
        // would never end.
        if (!isLater(next, a.end))
            break;  // the end of the calendar
        a.start = a.end;
        a.end = next;
    }
    // The new interval is now pending and is stored by finish if no later reading closes it; after
    // a close its first value is the closing reading.
    pending_ = true;
    pendingTime_ = a.start;
    if (afterClose)
        pendingValue_ = KindOps<T>::cell(openIntervalValue(a));
}

template <class T>
T SeriesComputation::openIntervalValue(Accumulator<T>& a)
{
    // The reading that closed the last interval is this interval's first
    // value; a minimum or maximum sees it like any other.
    bool minimum = settings_.valType == ValMinimum;
    bool maximum = settings_.valType == ValMaximum;
    if (!minimum && !maximum)
        return a.intervalValue;
    // E.g. a maximum of 9 so far and a closing reading of 12 make the tracker 12, and the open
    // interval shows 12.
    if (a.trackerUnset || (minimum && a.intervalValue < a.tracker) || (maximum && a.intervalValue > a.tracker))
        a.tracker = a.intervalValue;
    a.trackerUnset = false;
    return a.tracker;
}

void SeriesComputation::skipTowards(DateTime& start, DateTime& end, const DateTime& target) const
{
    // As many whole intervals as lie surely before `target`, in one step.
    int64_t steps = 0;
    switch (scale_.unit) {
    case ScaleMinutes:
    case ScaleHours:
    case ScaleDays:
        // Example: hours with count 2, end 10:00 and target 17:30 give 27000 / 7200 = 3 steps, so
        // start 14:00 and end 16:00, and the caller steps once more to 16:00–18:00.
        steps = (toSeconds(target) - toSeconds(end)) / (secondsOfUnit(scale_.unit) * scale_.count);
        break;
    case ScaleMonths:
        // Months and years take one step fewer because the day and time within the month are
        // ignored and must not carry the interval past target.
        steps = ((int64_t(target.year) * 12 + target.month) - (int64_t(end.year) * 12 + end.month)) / scale_.count -
                1;
        break;
    case ScaleYears:
        steps = (int64_t(target.year) - end.year) / scale_.count - 1;
        break;
    }
    // Less than one whole step is left to the caller's single steps.
    if (steps < 1)
        return;
    start = addUnits(end, scale_.unit, (steps - 1) * scale_.count);
    end = addUnits(end, scale_.unit, steps * scale_.count);
}

void SeriesComputation::storeZero(const DateTime& time)
{
    // Counted against kMaxFilledPoints, which fillGaps shares; the default cell is the zero,
    // stored in the result kind.
    ++filledPoints_;
    storePoint(ValueCell(), time, resultKind_);
}

void SeriesComputation::storePoint(const ValueCell& value, const DateTime& time, int kind)
{
    switch (settings_.valType) {
    case ValTable:
        // Two stores at the same second are summed in the given kind, e.g. two readings within one
        // second without a scale.
        if (ValueCell* existing = series_.find(time))
            *existing = existing->plus(value, kind);
        else
            series_.insert(time, value);
        break;
    case ValCounter:
        // The counter keeps a single point holding the number of stores so far, at the latest
        // store's time.
        ++count_;
        series_.clear();
        series_.insert(time, ValueCell::fromInt(count_));
        break;
    case ValTotal:
    case ValMinimum:
    case ValMaximum:
        series_.clear();
        series_.insert(time, value);
        break;
    case ValAverage: {
        // A running mean over all stores, kept in a double; a duration result is rounded to whole
        // seconds, e.g. stores 10 and 15 give 12.5, shown as 13.
        averageSum_ += value.toReal(kind);
        ++averageCount_;
        double mean = averageSum_ / double(averageCount_);
        series_.clear();
        series_.insert(time, resultKind_ == KindDuration ? ValueCell::fromInt(ReportText::TruncateToInt(std::round(mean)))
                                                         : ValueCell::fromFloat(float(mean)));
        break;
    }
    default:
        break;
    }
}

template <class T>
void SeriesComputation::flush(Accumulator<T>& a, int kind)
{
    // The last reading closed an interval and opened the next: that one is
    // the last open interval and is stored as well.
    if (a.primed && !a.firstInterval && a.newIntervalNeeded)
        openInterval(a, a.end);
    if (pending_)
        storePoint(pendingValue_, pendingTime_, kind);
}

void SeriesComputation::finish()
{
    if (scale_.use) {
        // Only the accumulator of the last numeric kind seen is flushed; without a scale every
        // point is already stored.
        switch (activeKind_) {
        case KindByte:
            flush(bytes_, activeKind_);
            break;
        case KindInt:
        case KindDuration:
            flush(ints_, activeKind_);
            break;
        case KindFloat:
            flush(floats_, activeKind_);
            break;
        }
    }
    if (settings_.dataContinuity)
        fillGaps();
}

void SeriesComputation::fillGaps()
{
    // Only a scaled table has a grid to fill.
    if (settings_.valType != ValTable || !scale_.use)
        return;
    if (series_.empty() && !settings_.useRange)
        return;
    DateTime from;
    DateTime to;
    // A set range fixes the grid to its truncated bounds; otherwise it spans the first to the last
    // stored point.
    if (settings_.useRange) {
        from = truncateForFill(settings_.rangeBegin, scale_.unit);
        to = truncateForFill(settings_.rangeEnd, scale_.unit);
    } else {
        from = series_[0].time;
        to = series_[series_.size() - 1].time;
    }
    std::vector<SeriesPoint> zeros;
    // `to` itself is never filled; the zeros are collected and merged once, since inserting each
    // in the middle would move every later point, and the shared kMaxFilledPoints cap can end the
    // fill early.
    while (isEarlier(from, to) && filledPoints_ < kMaxFilledPoints) {
        if (!series_.find(from)) {
            zeros.push_back({from, ValueCell()});
            ++filledPoints_;
        }
        DateTime next = addUnits(from, scale_.unit, scale_.count);
        // Stops at the saturated end of the calendar, where addUnits no longer moves forward.
        if (!isLater(next, from))
            break;
        from = next;
    }
    series_.insertMissing(std::move(zeros));
}

}  // namespace VariableLibrary
