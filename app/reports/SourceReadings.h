#pragma once
// How each stored record becomes one reading of a source variable. The
// functions feed the readings in record order.

#include <cstdint>
#include <vector>

#include "app/reports/ReadingSink.h"
#include "common/CommonData.h"

namespace VariableLibrary {

// Tag values as they are: bool, byte, int and float readings.
void feedBitTags(const std::vector<CommonData::BitTag>& records, ReadingSink& sink);
void feedByteTags(const std::vector<CommonData::ByteTag>& records, ReadingSink& sink);
void feedIntTags(const std::vector<CommonData::IntTag>& records, ReadingSink& sink);
void feedFloatTags(const std::vector<CommonData::FloatTag>& records, ReadingSink& sink);

// Engine figures of diesel source types 4-11, from records whose state says
// the engine data is valid (bit 0). A thermocouple index outside 0..5 names
// no value of the record and gives no readings.
void feedDiesel(const std::vector<CommonData::DieselData>& records, int sourceType, int thermocouple,
                ReadingSink& sink);

// A fix's speed in km/h: the logger records it in one byte, so the low 8 bits
// read unsigned (0 to 255). Read signed, 130 km/h would show as -126.
int32_t speedKmh(const CommonData::GPSData& record);

// GPS speed in km/h as integer readings.
void feedSpeed(const std::vector<CommonData::GPSData>& records, ReadingSink& sink);

// The running distance in kilometres over consecutive valid points: 0 at the
// first valid point, then the sum after every further leg. An invalid point
// breaks the chain; the next valid one starts a new leg without a reading.
void feedMileage(const std::vector<CommonData::GPSData>& records, ReadingSink& sink);
// The distance of two points on the sphere the system measures with.
double distanceKm(double latitude1, double longitude1, double latitude2, double longitude2);

// System records: true for type 0 (switched on), false for any other.
void feedOnOff(const std::vector<CommonData::SysData>& records, ReadingSink& sink);

}  // namespace VariableLibrary
