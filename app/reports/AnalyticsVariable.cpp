#include "app/reports/AnalyticsVariable.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "app/reports/AnalyticsReadings.h"
#include "app/reports/DateTimeMath.h"
#include "app/reports/Report.h"
#include "app/reports/VariableFactory.h"

namespace VariableLibrary {

namespace {

const int kFuelTag = 90;

using VariablePtr = Common::InterfacePtr<Variable>;

VariableDescriptor subDescriptor(int sourceType, int calcType, int valType)
{
    VariableDescriptor d;
    d.SourceType = sourceType;
    d.CalcType = calcType;
    d.ValType = valType;
    return d;
}

// The first point of a computed variable; false when it has none.
bool firstPoint(Variable& variable, DateTime& time)
{
    variable.first();
    if (!variable.next())
        return false;
    variable.currentTime(time);
    return true;
}

ValueCell duration(int64_t seconds)
{
    return ValueCell::fromInt(int32_t(std::clamp<int64_t>(seconds, INT32_MIN, INT32_MAX)));
}

}  // namespace

bool AnalyticsVariable::multiplierMakesFloat() const
{
    return sourceType() != EngineIdleSource;
}

void AnalyticsVariable::readData(Vaultra::IDatabase* database, CollisionIntervals* collisions, const DateTime* begin,
                                 const DateTime* end)
{
    switch (sourceType()) {
    case RefuelSource:
    case DrainSource: {
        std::vector<CommonData::IntTag> records;
        database->GetIntTagList(serial(), kFuelTag, records, begin, end, true, *collisions);
        feedFuelRuns(records, sourceType() == RefuelSource, *this);
        break;
    }
    case FuelPer100KmSource:
        fuelPer100Km(database, begin, end);
        break;
    case FuelPerHourSource:
        fuelPerHour(database, begin, end);
        break;
    case EngineIdleSource:
        idleTime(database, begin, end);
        break;
    case TagRiseSource:
    case TagFallSource: {
        std::vector<CommonData::IntTag> records;
        database->GetIntTagList(serial(), param2_, records, begin, end, true, *collisions);
        feedTagChanges(records, param1_, sourceType() == TagRiseSource, *this);
        break;
    }
    case TruckSerialSource:
    case TruckFuelSource:
    case TruckTimeSource:
        truckFigures(database, begin, end);
        break;
    default:
        break;
    }
}

namespace {

// A sub-variable reads what this variable reads: same object, same range.
VariablePtr makeSubVariable(const VariableDescriptor& d, Vaultra::IDatabase* database, int serial,
                            const DateTime* begin, const DateTime* end)
{
    VariablePtr variable = createVariable(d, database);
    if (!variable)
        return variable;
    variable->setSerial(serial);
    variable->setUseRange(begin && end);
    if (begin && end) {
        variable->setRangeBegin(*begin);
        variable->setRangeEnd(*end);
    }
    return variable;
}

}  // namespace

void AnalyticsVariable::storeQuotient(double quotient, const DateTime& time)
{
    if (multiplier() != 0.0f)
        quotient *= multiplier();
    firstTime_ = time;
    lastTime_ = time;
    storePoint(ValueCell::fromFloat(float(quotient)), time);
}

bool AnalyticsVariable::periodTotal(int source, Vaultra::IDatabase* database, const DateTime* begin,
                                    const DateTime* end, double& total, DateTime& time)
{
    // Counters only grow: what the period used is the sum of their
    // differences, not of their readings.
    VariablePtr counter =
        makeSubVariable(subDescriptor(source, CalcDifferential, ValTotal), database, serial(), begin, end);
    counter->recompute();
    if (!firstPoint(*counter, time))
        return false;
    total = counter->valueKind() == KindFloat ? double(counter->toFloat()) : double(counter->toInt());
    return true;
}

void AnalyticsVariable::fuelPer100Km(Vaultra::IDatabase* database, const DateTime* begin, const DateTime* end)
{
    double litres = 0;
    double km = 0;
    DateTime fuelTime;
    DateTime distanceTime;
    if (periodTotal(FuelCounterSource, database, begin, end, litres, fuelTime) &&
        periodTotal(MileageSource, database, begin, end, km, distanceTime))
        storeQuotient(litres * 100.0 / km, fuelTime);
}

void AnalyticsVariable::fuelPerHour(Vaultra::IDatabase* database, const DateTime* begin, const DateTime* end)
{
    double litres = 0;
    double seconds = 0;
    DateTime fuelTime;
    DateTime workTime;
    if (periodTotal(FuelCounterSource, database, begin, end, litres, fuelTime) &&
        periodTotal(WorkTimeSource, database, begin, end, seconds, workTime))
        storeQuotient(litres / (seconds / 3600.0), workTime);
}

void AnalyticsVariable::idleTime(Vaultra::IDatabase* database, const DateTime* begin, const DateTime* end)
{
    VariableDescriptor d = subDescriptor(WorkTimeSource, CalcDifferential, valType());
    d.Param1 = param1_;
    d.UseScale = useScale();
    d.ScaleIntervalType = scaleIntervalType();
    d.ScaleIntervalValue = scaleIntervalValue();
    VariablePtr work = makeSubVariable(d, database, serial(), begin, end);
    work->setDataContinuity(dataContinuity());
    work->setShiftWork(shiftWork());
    work->setShiftBegin(shiftBegin());
    work->setShiftHourCount(shiftHourCount());
    work->recompute();

    const EffectiveScale& intervals = scale();
    bool firstOne = true;
    // Without a scale a point covers the time since the reading before it, the
    // first point the time since the first reading.
    DateTime previous = work->firstTime();
    work->first();
    while (work->next()) {
        DateTime time;
        work->currentTime(time);
        int64_t worked = work->toInt();
        if (firstOne) {
            firstTime_ = time;
            lastTime_ = time;
        }
        if (valType() == ValTotal) {
            const DateTime& from = useRange() ? work->rangeBegin() : work->firstTime();
            const DateTime& to = useRange() ? work->rangeEnd() : work->lastTime();
            storePoint(duration(secondsBetween(from, to) - worked), time);
        } else if (intervals.use) {
            DateTime intervalEnd = addUnits(time, intervals.unit, intervals.count);
            storePoint(duration(secondsBetween(time, intervalEnd) - worked), time);
        } else {
            storePoint(duration(secondsBetween(previous, time) - worked), time);
            lastTime_ = time;
        }
        previous = time;
        firstOne = false;
    }
}

void AnalyticsVariable::truckFigures(Vaultra::IDatabase* database, const DateTime* begin, const DateTime* end)
{
    CommonData::Device vehicle;
    vehicle.SN = serial();
    if (!database->GetDevice(vehicle) || vehicle.CardCode == 0)
        return;
    std::vector<CommonData::Device> objects;
    database->GetDeviceList(objects);

    std::vector<TruckMatch> matches;
    for (const CommonData::Device& truck : objects) {
        std::vector<CommonData::IntTag> cards;
        CollisionIntervals cardCollisions;
        database->GetIntTagList(truck.SN, param1_, cards, begin, end, false, cardCollisions);
        std::vector<CommonData::IntTag> values;
        if (sourceType() != TruckSerialSource) {
            CollisionIntervals valueCollisions;
            database->GetIntTagList(truck.SN, param2_, values, begin, end, false, valueCollisions);
        }
        findTruckMatches(sourceType(), vehicle.CardCode, truck.SN, cards, values, matches);
    }
    // Trucks are read one after another; their fuellings interleave in time.
    feedTruckMatches(std::move(matches), *this);
}

}  // namespace VariableLibrary
