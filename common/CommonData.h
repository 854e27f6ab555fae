#pragma once
// The records that cross every boundary of the system. Texts are
// Windows-1251 narrow strings.

#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace CommonData {

// A time of the logger's clock, no time zone. All fields 0 means "no time".
// Comparisons ignore `msecond`.
struct DateTime {
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    uint8_t msecond = 0;
    uint8_t day = 0;
    uint8_t month = 0;
    uint16_t year = 0;
};

bool operator<(const DateTime& a, const DateTime& b);
bool operator!=(const DateTime& a, const DateTime& b);
inline bool operator==(const DateTime& a, const DateTime& b) { return !(a != b); }
inline bool operator>(const DateTime& a, const DateTime& b) { return b < a; }
inline bool operator<=(const DateTime& a, const DateTime& b) { return !(b < a); }
inline bool operator>=(const DateTime& a, const DateTime& b) { return !(a < b); }

// A time from its fields; each is cut to the width of its member.
DateTime MakeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                      int msecond = 0);

struct DateTimeInterval {
    DateTime begin;
    DateTime end;

    DateTimeInterval() = default;
    DateTimeInterval(const DateTime& from, const DateTime& to) : begin(from), end(to) {}
};

using CollisionIntervals = std::list<DateTimeInterval>;

struct Device {
    int32_t SN = 0;  // serial number, also the logger's address on its line
    std::string Name;
    std::string Notes;
    std::string COMPort;  // at most 6 characters as stored
    int32_t BaudRate = 0;
    bool ClearDevAfterRead = false;
    int32_t CardCode = 0;
    std::string Group;  // group name; the database stores its identifier
};

struct DeviceGroup {
    int32_t id = 0;
    std::string Name;
    std::string Notes;
};

struct GPSData {
    DateTime Time;
    int32_t Speed = 0;
    int8_t Direction = 0;
    float Longitude = 0;
    float Latitude = 0;
};

struct SysData {
    DateTime Time;
    int8_t Type = 0;
    int8_t cData = 0;
    int32_t nData = 0;
    float fData = 0;
};

struct DieselData {
    DateTime Time;
    uint8_t Number = 0;
    uint8_t State = 0;
    int32_t DRT = 0;
    int32_t WorkTime = 0;
    int8_t RefrigTemp = 0;
    int8_t OilPress = 0;
    int8_t OilTemp = 0;
    int8_t AirTemp = 0;
    int16_t FuelLevel = 0;
    int16_t Thermopairs[6] = {0, 0, 0, 0, 0, 0};
};

struct BitTag {
    DateTime Time;
    int32_t Number = 0;
    bool Value = false;
};

struct ByteTag {
    DateTime Time;
    int32_t Number = 0;
    int8_t Value = 0;
};

struct IntTag {
    DateTime Time;
    int32_t Number = 0;
    int32_t Value = 0;
};

struct FloatTag {
    DateTime Time;
    int32_t Number = 0;
    float Value = 0;
};

}  // namespace CommonData
