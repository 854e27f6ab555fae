#include "app/reports/SourceReadings.h"

#include <cmath>

#include "app/reports/SourceTypes.h"

namespace VariableLibrary {

namespace {

const double kPi = 3.14159265358979;
const double kHalfCircumferenceKm = 20001.6;
const int kThermocoupleCount = 6;

template <class Record, class Convert>
void feedTags(const std::vector<Record>& records, int kind, Convert toCell, ReadingSink& sink)
{
    sink.expectReadings(records.size());
    for (const Record& record : records)
        sink.addSample(record.Time, toCell(record.Value), kind);
}

bool validPoint(double latitude, double longitude)
{
    // NaN fails every comparison, so a point that is no number is invalid.
    return latitude >= 1.0 && longitude >= 1.0 && latitude <= 90.0 && longitude <= 180.0;
}

double radians(double degrees)
{
    return degrees * kPi / 180.0;
}

}  // namespace

void feedBitTags(const std::vector<CommonData::BitTag>& records, ReadingSink& sink)
{
    feedTags(records, KindBool, [](bool v) { return ValueCell::fromBool(v); }, sink);
}

void feedByteTags(const std::vector<CommonData::ByteTag>& records, ReadingSink& sink)
{
    feedTags(records, KindByte, [](int8_t v) { return ValueCell::fromByte(v); }, sink);
}

void feedIntTags(const std::vector<CommonData::IntTag>& records, ReadingSink& sink)
{
    feedTags(records, KindInt, [](int32_t v) { return ValueCell::fromInt(v); }, sink);
}

void feedFloatTags(const std::vector<CommonData::FloatTag>& records, ReadingSink& sink)
{
    feedTags(records, KindFloat, [](float v) { return ValueCell::fromFloat(v); }, sink);
}

void feedDiesel(const std::vector<CommonData::DieselData>& records, int sourceType, int thermocouple,
                ReadingSink& sink)
{
    if (sourceType == ThermocoupleSource && (thermocouple < 0 || thermocouple >= kThermocoupleCount))
        return;
    sink.expectReadings(records.size());
    for (const CommonData::DieselData& record : records) {
        if ((record.State & 1) == 0)
            continue;
        switch (sourceType) {
        case FuelCounterSource:
            sink.addSample(record.Time, ValueCell::fromFloat(float(record.DRT / 1000.0)), KindFloat);
            break;
        case WorkTimeSource:
            sink.addSample(record.Time, ValueCell::fromInt(record.WorkTime), KindInt);
            break;
        case CoolantTempSource:
            sink.addSample(record.Time, ValueCell::fromByte(record.RefrigTemp), KindByte);
            break;
        case OilPressureSource:
            sink.addSample(record.Time, ValueCell::fromFloat(float(record.OilPress / 10.0)), KindFloat);
            break;
        case OilTempSource:
            sink.addSample(record.Time, ValueCell::fromByte(record.OilTemp), KindByte);
            break;
        case AirTempSource:
            sink.addSample(record.Time, ValueCell::fromByte(record.AirTemp), KindByte);
            break;
        case FuelLevelSource:
            sink.addSample(record.Time, ValueCell::fromInt(record.FuelLevel), KindInt);
            break;
        case ThermocoupleSource:
            sink.addSample(record.Time, ValueCell::fromInt(record.Thermopairs[thermocouple]), KindInt);
            break;
        default:
            return;
        }
    }
}

int32_t speedKmh(const CommonData::GPSData& record)
{
    return record.Speed & 0xFF;
}

void feedSpeed(const std::vector<CommonData::GPSData>& records, ReadingSink& sink)
{
    sink.expectReadings(records.size());
    for (const CommonData::GPSData& record : records)
        sink.addSample(record.Time, ValueCell::fromInt(speedKmh(record)), KindInt);
}

double distanceKm(double latitude1, double longitude1, double latitude2, double longitude2)
{
    double phi1 = radians(latitude1);
    double phi2 = radians(latitude2);
    double halfDPhi = std::sin((phi1 - phi2) / 2);
    double halfDLambda = std::sin((radians(longitude1) - radians(longitude2)) / 2);
    double h = halfDPhi * halfDPhi + std::cos(phi1) * std::cos(phi2) * halfDLambda * halfDLambda;
    return 2 * std::asin(std::sqrt(h)) * kHalfCircumferenceKm / kPi;
}

void feedMileage(const std::vector<CommonData::GPSData>& records, ReadingSink& sink)
{
    double previousLatitude = 0;
    double previousLongitude = 0;
    bool started = false;
    float sum = 0.0f;
    sink.expectReadings(records.size());
    for (const CommonData::GPSData& record : records) {
        double latitude = record.Latitude;
        double longitude = record.Longitude;
        if (!validPoint(previousLatitude, previousLongitude)) {
            previousLatitude = latitude;
            previousLongitude = longitude;
            // The first valid point is where the distance starts from: a
            // reading of 0 there lets a difference calculation count the
            // first leg.
            if (!started && validPoint(latitude, longitude)) {
                started = true;
                sink.addSample(record.Time, ValueCell::fromFloat(sum), KindFloat);
            }
        } else if (!validPoint(latitude, longitude)) {
            previousLatitude = 0;
            previousLongitude = 0;
        } else {
            sum = float(sum + distanceKm(previousLatitude, previousLongitude, latitude, longitude));
            sink.addSample(record.Time, ValueCell::fromFloat(sum), KindFloat);
            previousLatitude = latitude;
            previousLongitude = longitude;
        }
    }
}

void feedOnOff(const std::vector<CommonData::SysData>& records, ReadingSink& sink)
{
    sink.expectReadings(records.size());
    for (const CommonData::SysData& record : records)
        sink.addSample(record.Time, ValueCell::fromBool(record.Type == 0), KindBool);
}

}  // namespace VariableLibrary
