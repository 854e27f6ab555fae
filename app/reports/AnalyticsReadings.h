#pragma once
// The derived figures of the analytics variables that come from one record
// list: refuels and drains in the fuel tag, rises and falls of an integer tag,
// and fuel-truck matches by card code.

#include <cstdint>
#include <vector>

#include "app/reports/ReadingSink.h"
#include "common/CommonData.h"

namespace VariableLibrary {

// Runs of steps in one direction faster than 5 units a minute; every run of
// more than 100 units is one real reading of run / 1000 at the first record
// after it, or at the last record when the data ends inside the run.
void feedFuelRuns(const std::vector<CommonData::IntTag>& records, bool rising, ReadingSink& sink);

// Passes a change that continues the accepted direction whatever its size; a
// reversal, or the first change, only when it reaches the threshold.
class ChangeFilter {
public:
    explicit ChangeFilter(int32_t threshold) : threshold_(threshold) {}
    int32_t filter(int32_t value);

private:
    int32_t threshold_;
    bool first_ = true;
    int direction_ = 0;  // 0 none, 1 rising, 2 falling
    int acceptedDirection_ = 0;
    int32_t held_ = 0;
};

// The size of every rise (or fall) of the filtered values, as an integer
// reading at the time of its top (or bottom).
void feedTagChanges(const std::vector<CommonData::IntTag>& records, int32_t threshold, bool rises,
                    ReadingSink& sink);

struct TruckMatch {
    CommonData::DateTime time;
    int32_t value;
};

// The fuellings of the vehicle with `cardCode` that one fuel truck recorded:
// for the truck-serial figure the truck's serial at each card record; for the
// amount and time figures the truck's value tag recorded in the same second.
void findTruckMatches(int sourceType, int32_t cardCode, int32_t truckSerial,
                      const std::vector<CommonData::IntTag>& cardTags, const std::vector<CommonData::IntTag>& valueTags,
                      std::vector<TruckMatch>& matches);
// The matches of all trucks as integer readings, in time order.
void feedTruckMatches(std::vector<TruckMatch> matches, ReadingSink& sink);

}  // namespace VariableLibrary
