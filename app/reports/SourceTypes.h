#pragma once
// The numbers that describe a report variable. All are plain 32-bit integers
// as the report file stores them; values outside these lists are kept.

#include <cstdint>
#include <string>

namespace VariableLibrary {

// Where a variable's readings come from (the "SourceType" of a variable).
enum SourceType : int32_t {
    BitTagSource = 0,
    ByteTagSource = 1,
    IntTagSource = 2,
    FloatTagSource = 3,
    FuelCounterSource = 4,
    WorkTimeSource = 5,
    CoolantTempSource = 6,
    OilPressureSource = 7,
    OilTempSource = 8,
    AirTempSource = 9,
    FuelLevelSource = 10,
    ThermocoupleSource = 11,
    SpeedSource = 12,
    MoveStartSource = 13,
    MoveEndSource = 14,
    RefuelSource = 15,
    DrainSource = 16,
    ParkingSource = 17,
    MileageSource = 18,
    OnOffSource = 19,
    FuelPer100KmSource = 20,
    FuelPerHourSource = 21,
    EngineIdleSource = 22,
    TagRiseSource = 23,
    TagFallSource = 24,
    TruckSerialSource = 25,
    TruckFuelSource = 26,
    TruckTimeSource = 27,
    ConstantSource = 28,
};

const int kSourceTypeCount = 29;

enum CalcType : int32_t {
    CalcIntegral = 0,      // readings as they are
    CalcDifferential = 1,  // differences of consecutive readings
};

enum ValType : int32_t {
    ValTable = 0,    // one value per interval, or per reading without a scale
    ValTotal = 1,    // running sum
    ValCounter = 2,  // number of stored points
    ValMinimum = 3,
    ValMaximum = 4,
    ValAverage = 5,
};

enum TagValueType : int32_t {
    TagAsIs = 0,
    TagDuration = 1,  // seconds shown as h:mm:ss
    TagCardCode = 2,
};

// The kind of the 4-byte value of every point.
enum ValueKind : int32_t {
    KindNone = 0,
    KindBool = 1,
    KindByte = 2,
    KindInt = 3,
    KindFloat = 4,
    KindDuration = 5,  // signed seconds
};

// The display name of a source type (Windows-1251), also a variable's name
// when its descriptor names none; empty outside 0..28.
const std::string& sourceTypeName(int sourceType);

}  // namespace VariableLibrary
