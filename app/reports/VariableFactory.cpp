#include "app/reports/VariableFactory.h"

#include "app/reports/AnalyticsVariable.h"
#include "app/reports/SourceVariables.h"

namespace VariableLibrary {

namespace {

int dieselKind(int sourceType)
{
    switch (sourceType) {
    case FuelCounterSource:
    case OilPressureSource:
        return KindFloat;
    case WorkTimeSource:
        return KindDuration;
    case FuelLevelSource:
    case ThermocoupleSource:
        return KindInt;
    default:  // temperatures
        return KindByte;
    }
}

ArchiverVariable* build(const VariableDescriptor& d)
{
    const int source = d.SourceType;
    if (source >= BitTagSource && source <= FloatTagSource) {
        TagVariable* tag = new TagVariable;
        tag->setParam1(d.Param1);
        tag->setValueKind(KindBool + source);
        return tag;
    }
    if (source >= FuelCounterSource && source <= ThermocoupleSource) {
        DieselVariable* diesel = new DieselVariable;
        diesel->setParam1(d.Param1);
        if (source == ThermocoupleSource)
            diesel->setParam2(d.Param2);
        diesel->setValueKind(dieselKind(source));
        return diesel;
    }
    if (source == SpeedSource || source == MileageSource) {
        GPSVariable* gps = new GPSVariable;
        gps->setValueKind(source == SpeedSource ? KindInt : KindFloat);
        return gps;
    }
    if (source == OnOffSource) {
        SysVariable* sys = new SysVariable;
        sys->setValueKind(KindBool);
        return sys;
    }
    AnalyticsVariable* analytics = nullptr;
    switch (source) {
    case RefuelSource:
    case DrainSource:
    case FuelPer100KmSource:
    case FuelPerHourSource:
        analytics = new AnalyticsVariable;
        analytics->setValueKind(KindFloat);
        break;
    case EngineIdleSource:
        analytics = new AnalyticsVariable;
        analytics->setValueKind(KindDuration);
        break;
    case TagRiseSource:
    case TagFallSource:
    case TruckSerialSource:
    case TruckFuelSource:
    case TruckTimeSource:
        analytics = new AnalyticsVariable;
        analytics->setParam1(d.Param1);
        analytics->setParam2(d.Param2);
        analytics->setValueKind(source == TruckTimeSource ? KindDuration : KindInt);
        break;
    default:
        break;
    }
    return analytics;
}

}  // namespace

Variable* createVariable(const VariableDescriptor& d, Vaultra::IDatabase* database)
{
    ArchiverVariable* variable = build(d);
    if (!variable)
        return nullptr;
    variable->setDatabase(database);
    variable->setSourceType(d.SourceType);
    variable->setVisible(d.Visible);
    variable->setCalcType(d.CalcType);
    variable->setValType(d.ValType);
    variable->setColor(d.Color);
    variable->setUseScale(d.UseScale);
    variable->setScaleIntervalType(d.ScaleIntervalType);
    variable->setScaleIntervalValue(d.ScaleIntervalValue);
    variable->setMultiplier(d.Multiplier);
    variable->setTagValueType(d.TagValueType);
    if (d.TagValueType == TagDuration)
        variable->setValueKind(KindDuration);
    variable->setName(d.Name.empty() ? sourceTypeName(d.SourceType) : d.Name);
    return variable;
}

}  // namespace VariableLibrary
