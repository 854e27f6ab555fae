#pragma once
// One computation of a series: every reading a variable's read step delivers
// passes addSample, is scaled by the multiplier, folded into intervals by the
// calculation and value types, and stored as points. One object per
// computation, so computations never share state.

#include <cstdint>

#include "app/reports/Scale.h"
#include "app/reports/Series.h"
#include "app/reports/SourceTypes.h"
#include "app/reports/ValueCell.h"
#include "common/CommonData.h"

namespace VariableLibrary {

using CommonData::DateTime;

// What a variable's configuration says about its computation.
struct SeriesSettings {
    int calcType = CalcDifferential;
    int valType = ValTable;
    float multiplier = 0.0f;
    bool useScale = false;
    int scaleIntervalType = 0;
    int scaleIntervalValue = 0;
    bool dataContinuity = false;
    bool shiftWork = false;
    DateTime shiftBegin;  // only the time of day counts
    int shiftHourCount = 0;
    bool useRange = false;
    DateTime rangeBegin;
    DateTime rangeEnd;
};

// The scale a computation really uses. Shift work means intervals of the shift
// length (8 hours when the length is below 1) starting at the shift begin; a
// unit outside 0..4 or a count below 1 defines no interval that can be stepped
// past, so such a series is computed without a scale.
struct EffectiveScale {
    bool use = false;
    int unit = ScaleHours;
    int count = 1;
    int shiftHours = 8;
};
EffectiveScale effectiveScale(const SeriesSettings& settings);

// A value of `kind` as a real: a bool as 0 or 1, a byte sign-extended.
inline double realOf(const ValueCell& value, int kind)
{
    return value.toReal(kind);
}

// The most points the zero filling of one computation adds: a range of years
// at a scale of minutes, or dates damaged into the far future, must not eat the
// memory.
const int64_t kMaxFilledPoints = 1000000;

class SeriesComputation {
public:
    // `resultKind` is the value kind the variable will show its points as.
    SeriesComputation(const SeriesSettings& settings, int resultKind, Series& series);

    // One reading of `kind` (1 bool, 2 byte, 3 int, 4 float, 5 duration).
    void addSample(const DateTime& time, ValueCell value, int kind);
    // Adds or replaces a point under the value type; `kind` is the kind of
    // `value`.
    void storePoint(const ValueCell& value, const DateTime& time, int kind);
    // Makes room for `count` readings where each may become a point.
    void expectReadings(size_t count);
    // Stores the interval still open and fills missing intervals with zeros.
    void finish();

    const EffectiveScale& scale() const { return scale_; }

private:
    // The interval state of one sample kind.
    template <class T>
    struct Accumulator {
        bool primed = false;
        T previous{};
        DateTime previousTime;
        bool newIntervalNeeded = true;
        bool firstInterval = true;
        bool trackerUnset = true;
        DateTime start;
        DateTime end;
        T intervalValue{};
        T tracker{};
    };

    // Folds one reading in; true when it is to be stored, at `time` (moved
    // to its interval's start under a scale).
    template <class T>
    bool accumulate(Accumulator<T>& a, T v, DateTime& time);
    template <class T>
    void restart(Accumulator<T>& a, T v, const DateTime& time);
    // The running sum of the total value type.
    template <class T>
    bool addToTotal(T v, T previous);
    // Turns `v` into its difference from `previous`; false when the reading
    // changes nothing.
    template <class T>
    bool takeDifference(Accumulator<T>& a, T& v, T previous);
    // True when the reading closes the interval (always without a scale).
    template <class T>
    bool placeInInterval(Accumulator<T>& a, T v, DateTime& time);
    // Sets what the value type shows of the interval; false for an unknown
    // value type.
    template <class T>
    bool showByValType(Accumulator<T>& a);
    template <class T>
    void openInterval(Accumulator<T>& a, const DateTime& from);
    template <class T>
    T openIntervalValue(Accumulator<T>& a);
    template <class T>
    void flush(Accumulator<T>& a, int kind);
    void storeZero(const DateTime& time);
    void fillGaps();
    void skipTowards(DateTime& start, DateTime& end, const DateTime& target) const;

    SeriesSettings settings_;
    EffectiveScale scale_;
    int resultKind_;
    Series& series_;

    ValueCell accumulated_;
    int32_t count_ = 0;
    bool pending_ = false;
    ValueCell pendingValue_;
    DateTime pendingTime_;
    int activeKind_ = KindNone;
    double averageSum_ = 0.0;
    int64_t averageCount_ = 0;
    int64_t filledPoints_ = 0;

    Accumulator<int8_t> bytes_;
    Accumulator<int32_t> ints_;
    Accumulator<float> floats_;
};

}  // namespace VariableLibrary
