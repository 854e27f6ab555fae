#include "database/remote/corba/CorbaRecords.h"

#include <cstdint>

#include "common/Cp1251.h"

namespace Vaultra {
namespace Corba {

namespace {

CORBA::Char ToWireChar(uint8_t byte)
{
    return static_cast<CORBA::Char>(byte);
}

uint8_t FromWireChar(CORBA::Char wire)
{
    return static_cast<unsigned char>(wire);
}

CORBA::WChar* ToWire(const std::string& text)
{
    return CORBA::wstring_dup(Common::ToWideString(text.c_str()).c_str());
}

std::string FromWire(const CORBA::WChar* text)
{
    return text ? Common::ToNarrowString(text) : std::string();
}

}  // namespace

void ToIDL(const CommonData::DateTime& from, Wire::DateTime& to)
{
    to.hour = from.hour;
    to.minute = from.minute;
    to.second = from.second;
    to.msecond = 0;
    to.day = from.day;
    to.month = from.month;
    to.year = static_cast<CORBA::Short>(from.year);
}

void ToIDL(const CommonData::Device& from, Wire::Device& to)
{
    to.SN = from.SN;
    to.Name = ToWire(from.Name);
    to.Notes = ToWire(from.Notes);
    to.COMport = ToWire(from.COMPort);
    to.BaudRate = from.BaudRate;
}

void ToIDL(const CommonData::GPSData& from, Wire::GPSData& to)
{
    ToIDL(from.Time, to.Time);
    to.latitude = from.Latitude;
    to.longitude = from.Longitude;
    to.Point.Longitude = 0;
    to.Point.Latitude = 0;
    to.Speed = from.Speed;
    to.Direction = from.Direction;  // the byte as a signed value: 200 travels as -56
}

void ToIDL(const CommonData::SysData& from, Wire::SysData& to)
{
    ToIDL(from.Time, to.Time);
    to.Type = ToWireChar(static_cast<uint8_t>(from.Type));
    to.cData = ToWireChar(static_cast<uint8_t>(from.cData));
    to.nData = from.nData;
    to.fData = from.fData;
}

void ToIDL(const CommonData::DieselData& from, Wire::DieselData& to)
{
    ToIDL(from.Time, to.Time);
    to.Number = ToWireChar(from.Number);
    to.State = ToWireChar(from.State);
    to.DRT = from.DRT;
    to.FuelLevel = from.FuelLevel;
    to.WorkTime = from.WorkTime;
    to.RefrigTemp = ToWireChar(static_cast<uint8_t>(from.RefrigTemp));
    to.OilPress = ToWireChar(static_cast<uint8_t>(from.OilPress));
    to.OilTemp = ToWireChar(static_cast<uint8_t>(from.OilTemp));
    to.AirTemp = ToWireChar(static_cast<uint8_t>(from.AirTemp));
    to.Thermopairs.length(6);
    for (CORBA::ULong i = 0; i < 6; ++i)
        to.Thermopairs[i] = from.Thermopairs[i];
}

void ToIDL(const CommonData::BitTag& from, Wire::BitTag& to)
{
    ToIDL(from.Time, to.Time);
    to.Number = from.Number;
    to.Value = from.Value;
}

void ToIDL(const CommonData::ByteTag& from, Wire::ByteTag& to)
{
    ToIDL(from.Time, to.Time);
    to.Number = from.Number;
    to.Value = ToWireChar(static_cast<uint8_t>(from.Value));
}

void ToIDL(const CommonData::IntTag& from, Wire::IntTag& to)
{
    ToIDL(from.Time, to.Time);
    to.Number = from.Number;
    to.Value = from.Value;
}

void ToIDL(const CommonData::FloatTag& from, Wire::FloatTag& to)
{
    ToIDL(from.Time, to.Time);
    to.Number = from.Number;
    to.Value = from.Value;
}

void FromIDL(const Wire::DateTime& from, CommonData::DateTime& to)
{
    to.year = static_cast<uint16_t>(from.year);
    to.month = static_cast<uint8_t>(from.month);
    to.day = static_cast<uint8_t>(from.day);
    to.hour = static_cast<uint8_t>(from.hour);
    to.minute = static_cast<uint8_t>(from.minute);
    to.second = static_cast<uint8_t>(from.second);
}

void FromIDL(const Wire::Device& from, CommonData::Device& to)
{
    to.SN = from.SN;
    to.Name = FromWire(from.Name);
    to.Notes = FromWire(from.Notes);
    to.COMPort = FromWire(from.COMport);
    to.BaudRate = from.BaudRate;
}

void FromIDL(const Wire::GPSData& from, CommonData::GPSData& to)
{
    FromIDL(from.Time, to.Time);
    to.Latitude = from.latitude;
    to.Longitude = from.longitude;
    to.Speed = from.Speed;
    to.Direction = static_cast<int8_t>(static_cast<uint8_t>(from.Direction & 0xFF));
}

void FromIDL(const Wire::SysData& from, CommonData::SysData& to)
{
    FromIDL(from.Time, to.Time);
    to.Type = static_cast<int8_t>(FromWireChar(from.Type));
    to.cData = static_cast<int8_t>(FromWireChar(from.cData));
    to.nData = from.nData;
    to.fData = from.fData;
}

void FromIDL(const Wire::DieselData& from, CommonData::DieselData& to)
{
    FromIDL(from.Time, to.Time);
    to.Number = FromWireChar(from.Number);
    to.State = FromWireChar(from.State);
    to.DRT = from.DRT;
    to.FuelLevel = static_cast<int16_t>(static_cast<uint16_t>(from.FuelLevel & 0xFFFF));
    to.WorkTime = from.WorkTime;
    to.RefrigTemp = static_cast<int8_t>(FromWireChar(from.RefrigTemp));
    to.OilPress = static_cast<int8_t>(FromWireChar(from.OilPress));
    to.OilTemp = static_cast<int8_t>(FromWireChar(from.OilTemp));
    to.AirTemp = static_cast<int8_t>(FromWireChar(from.AirTemp));
    for (CORBA::ULong i = 0; i < 6; ++i)
        to.Thermopairs[i] = i < from.Thermopairs.length() ? from.Thermopairs[i] : 0;
}

void FromIDL(const Wire::BitTag& from, CommonData::BitTag& to)
{
    FromIDL(from.Time, to.Time);
    to.Number = from.Number;
    to.Value = from.Value;
}

void FromIDL(const Wire::ByteTag& from, CommonData::ByteTag& to)
{
    FromIDL(from.Time, to.Time);
    to.Number = from.Number;
    to.Value = static_cast<int8_t>(FromWireChar(from.Value));
}

void FromIDL(const Wire::IntTag& from, CommonData::IntTag& to)
{
    FromIDL(from.Time, to.Time);
    to.Number = from.Number;
    to.Value = from.Value;
}

void FromIDL(const Wire::FloatTag& from, CommonData::FloatTag& to)
{
    FromIDL(from.Time, to.Time);
    to.Number = from.Number;
    to.Value = from.Value;
}

void FromIDL(const Wire::DateTimeInterval& from, CommonData::DateTimeInterval& to)
{
    to = CommonData::DateTimeInterval();
    FromIDL(from.begin, to.begin);
    FromIDL(from.end, to.end);
}

void FromIDL(const Wire::CharSeq& from, std::list<unsigned char>& to)
{
    for (CORBA::ULong i = 0; i < from.length(); ++i)
        to.push_back(FromWireChar(from[i]));
}

bool ToIDLTableType(enTableType type, Wire::enTableType& wire)
{
    if (type >= tabDevice && type <= tabJournalParam) {
        wire = static_cast<Wire::enTableType>(type);
        return true;
    }
    if (type == tabDBVersion) {
        wire = Wire::tabDBVersion;
        return true;
    }
    return false;
}

}  // namespace Corba
}  // namespace Vaultra
