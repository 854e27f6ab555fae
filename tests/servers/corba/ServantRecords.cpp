#include "tests/servers/corba/ServantRecords.h"

#include <cstdio>

#include "common/Cp1251.h"

namespace CorbaTest {

namespace W = CORBACommonData;

namespace {

uint8_t Byte(CORBA::Char wire)
{
    return static_cast<uint8_t>(wire);
}

CORBA::Char Char(uint8_t byte)
{
    return static_cast<CORBA::Char>(byte);
}

std::string Narrow(const CORBA::WChar* wide)
{
    return wide ? Common::ToNarrowString(wide) : std::string();
}

CORBA::WChar* Wide(const std::string& text)
{
    return CORBA::wstring_dup(Common::ToWideString(text.c_str()).c_str());
}

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

std::string Number(long value)
{
    return std::to_string(value);
}

std::string Utf8(const CORBA::WChar* wide)
{
    std::string text = "\"";
    for (; wide && *wide; ++wide) {
        auto code = static_cast<char32_t>(*wide);
        if (code < 0x80) {
            text += static_cast<char>(code);
        } else if (code < 0x800) {
            text += static_cast<char>(0xC0 | (code >> 6));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            text += static_cast<char>(0xE0 | (code >> 12));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return text + "\"";
}

}  // namespace

CommonData::DateTime Stored(const W::DateTime& wire)
{
    CommonData::DateTime time;
    time.hour = static_cast<uint8_t>(wire.hour);
    time.minute = static_cast<uint8_t>(wire.minute);
    time.second = static_cast<uint8_t>(wire.second);
    time.msecond = static_cast<uint8_t>(wire.msecond);
    time.day = static_cast<uint8_t>(wire.day);
    time.month = static_cast<uint8_t>(wire.month);
    time.year = static_cast<uint16_t>(wire.year);
    return time;
}

CommonData::Device Stored(const W::Device& wire)
{
    CommonData::Device device;
    device.SN = wire.SN;
    device.Name = Narrow(wire.Name.in());
    device.Notes = Narrow(wire.Notes.in());
    device.COMPort = Narrow(wire.COMport.in());
    device.BaudRate = wire.BaudRate;
    return device;
}

CommonData::GPSData Stored(const W::GPSData& wire)
{
    CommonData::GPSData record;
    record.Time = Stored(wire.Time);
    record.Latitude = wire.latitude;
    record.Longitude = wire.longitude;
    record.Speed = wire.Speed;
    record.Direction = static_cast<int8_t>(static_cast<uint8_t>(wire.Direction));
    return record;
}

CommonData::SysData Stored(const W::SysData& wire)
{
    CommonData::SysData record;
    record.Time = Stored(wire.Time);
    record.Type = static_cast<int8_t>(Byte(wire.Type));
    record.cData = static_cast<int8_t>(Byte(wire.cData));
    record.nData = wire.nData;
    record.fData = wire.fData;
    return record;
}

CommonData::DieselData Stored(const W::DieselData& wire)
{
    CommonData::DieselData record;
    record.Time = Stored(wire.Time);
    record.Number = Byte(wire.Number);
    record.State = Byte(wire.State);
    record.DRT = wire.DRT;
    record.FuelLevel = static_cast<int16_t>(wire.FuelLevel);
    record.WorkTime = wire.WorkTime;
    record.RefrigTemp = static_cast<int8_t>(Byte(wire.RefrigTemp));
    record.OilPress = static_cast<int8_t>(Byte(wire.OilPress));
    record.OilTemp = static_cast<int8_t>(Byte(wire.OilTemp));
    record.AirTemp = static_cast<int8_t>(Byte(wire.AirTemp));
    for (CORBA::ULong i = 0; i < wire.Thermopairs.length() && i < 6; ++i)
        record.Thermopairs[i] = wire.Thermopairs[i];
    return record;
}

CommonData::BitTag Stored(const W::BitTag& wire)
{
    CommonData::BitTag record;
    record.Time = Stored(wire.Time);
    record.Number = wire.Number;
    record.Value = wire.Value != 0;
    return record;
}

CommonData::ByteTag Stored(const W::ByteTag& wire)
{
    CommonData::ByteTag record;
    record.Time = Stored(wire.Time);
    record.Number = wire.Number;
    record.Value = static_cast<int8_t>(Byte(wire.Value));
    return record;
}

CommonData::IntTag Stored(const W::IntTag& wire)
{
    CommonData::IntTag record;
    record.Time = Stored(wire.Time);
    record.Number = wire.Number;
    record.Value = wire.Value;
    return record;
}

CommonData::FloatTag Stored(const W::FloatTag& wire)
{
    CommonData::FloatTag record;
    record.Time = Stored(wire.Time);
    record.Number = wire.Number;
    record.Value = wire.Value;
    return record;
}

W::DateTime Sent(const CommonData::DateTime& time)
{
    W::DateTime wire;
    wire.hour = time.hour;
    wire.minute = time.minute;
    wire.second = time.second;
    wire.msecond = time.msecond;
    wire.day = time.day;
    wire.month = time.month;
    wire.year = static_cast<CORBA::Short>(time.year);
    return wire;
}

W::Device Sent(const CommonData::Device& device)
{
    W::Device wire;
    wire.SN = device.SN;
    wire.Name = Wide(device.Name);
    wire.Notes = Wide(device.Notes);
    wire.COMport = Wide(device.COMPort);
    wire.BaudRate = device.BaudRate;
    return wire;
}

W::GPSData Sent(const CommonData::GPSData& record)
{
    W::GPSData wire;
    wire.Time = Sent(record.Time);
    wire.latitude = record.Latitude;
    wire.longitude = record.Longitude;
    wire.Point.Longitude = 0;
    wire.Point.Latitude = 0;
    wire.Speed = record.Speed;
    wire.Direction = static_cast<uint8_t>(record.Direction);
    return wire;
}

W::SysData Sent(const CommonData::SysData& record)
{
    W::SysData wire;
    wire.Time = Sent(record.Time);
    wire.Type = Char(static_cast<uint8_t>(record.Type));
    wire.cData = Char(static_cast<uint8_t>(record.cData));
    wire.nData = record.nData;
    wire.fData = record.fData;
    return wire;
}

W::DieselData Sent(const CommonData::DieselData& record)
{
    W::DieselData wire;
    wire.Time = Sent(record.Time);
    wire.Number = Char(record.Number);
    wire.State = Char(record.State);
    wire.DRT = record.DRT;
    wire.FuelLevel = record.FuelLevel;
    wire.WorkTime = record.WorkTime;
    wire.RefrigTemp = Char(static_cast<uint8_t>(record.RefrigTemp));
    wire.OilPress = Char(static_cast<uint8_t>(record.OilPress));
    wire.OilTemp = Char(static_cast<uint8_t>(record.OilTemp));
    wire.AirTemp = Char(static_cast<uint8_t>(record.AirTemp));
    wire.Thermopairs.length(6);
    for (CORBA::ULong i = 0; i < 6; ++i)
        wire.Thermopairs[i] = record.Thermopairs[i];
    return wire;
}

W::BitTag Sent(const CommonData::BitTag& record)
{
    W::BitTag wire;
    wire.Time = Sent(record.Time);
    wire.Number = record.Number;
    wire.Value = record.Value;
    return wire;
}

W::ByteTag Sent(const CommonData::ByteTag& record)
{
    W::ByteTag wire;
    wire.Time = Sent(record.Time);
    wire.Number = record.Number;
    wire.Value = Char(static_cast<uint8_t>(record.Value));
    return wire;
}

W::IntTag Sent(const CommonData::IntTag& record)
{
    W::IntTag wire;
    wire.Time = Sent(record.Time);
    wire.Number = record.Number;
    wire.Value = record.Value;
    return wire;
}

W::FloatTag Sent(const CommonData::FloatTag& record)
{
    W::FloatTag wire;
    wire.Time = Sent(record.Time);
    wire.Number = record.Number;
    wire.Value = record.Value;
    return wire;
}

W::DateTimeInterval Sent(const CommonData::DateTimeInterval& interval)
{
    W::DateTimeInterval wire;
    wire.begin = Sent(interval.begin);
    wire.end = Sent(interval.end);
    return wire;
}

bool StoredTable(W::enTableType wire, enTableType& table)
{
    switch (wire) {
    case W::tabDevice:
        table = tabDevice;
        return true;
    case W::tabGPS:
        table = tabGPS;
        return true;
    case W::tabDiesel:
        table = tabDiesel;
        return true;
    case W::tabSys:
        table = tabSys;
        return true;
    case W::tabBitTag:
        table = tabBitTag;
        return true;
    case W::tabByteTag:
        table = tabByteTag;
        return true;
    case W::tabIntTag:
        table = tabIntTag;
        return true;
    case W::tabFloatTag:
        table = tabFloatTag;
        return true;
    case W::tabJournalParam:
        table = tabJournalParam;
        return true;
    case W::tabDBVersion:
        table = tabDBVersion;
        return true;
    default:
        return false;
    }
}

std::string Fields(const W::DateTime& wire)
{
    return "(" + Number(long{wire.hour}) + ", " + Number(long{wire.minute}) + ", " + Number(long{wire.second}) + ", " +
           Number(long{wire.msecond}) + ", " + Number(long{wire.day}) + ", " + Number(long{wire.month}) + ", " +
           Number(long{wire.year}) + ")";
}

std::string Fields(const W::Device& wire)
{
    return "Device SN=" + Number(long{wire.SN}) + " Name=" + Utf8(wire.Name.in()) + " Notes=" + Utf8(wire.Notes.in()) +
           " COMport=" + Utf8(wire.COMport.in()) + " BaudRate=" + Number(long{wire.BaudRate});
}

std::string Fields(const W::GPSData& wire)
{
    return "GPSData Time=" + Fields(wire.Time) + " latitude=" + Number(wire.latitude) +
           " longitude=" + Number(wire.longitude) + " Point=(" + Number(wire.Point.Longitude) + ", " +
           Number(wire.Point.Latitude) + ") Speed=" + Number(long{wire.Speed}) +
           " Direction=" + Number(long{wire.Direction});
}

std::string Fields(const W::SysData& wire)
{
    return "SysData Time=" + Fields(wire.Time) + " Type=" + Number(long{Byte(wire.Type)}) +
           " cData=" + Number(long{Byte(wire.cData)}) + " nData=" + Number(long{wire.nData}) +
           " fData=" + Number(wire.fData);
}

std::string Fields(const W::DieselData& wire)
{
    std::string thermopairs;
    for (CORBA::ULong i = 0; i < wire.Thermopairs.length(); ++i)
        thermopairs += (i ? ", " : "") + Number(long{wire.Thermopairs[i]});
    return "DieselData Time=" + Fields(wire.Time) + " Number=" + Number(long{Byte(wire.Number)}) +
           " State=" + Number(long{Byte(wire.State)}) + " DRT=" + Number(long{wire.DRT}) +
           " FuelLevel=" + Number(long{wire.FuelLevel}) + " WorkTime=" + Number(long{wire.WorkTime}) +
           " RefrigTemp=" + Number(long{Byte(wire.RefrigTemp)}) + " OilPress=" + Number(long{Byte(wire.OilPress)}) +
           " OilTemp=" + Number(long{Byte(wire.OilTemp)}) + " AirTemp=" + Number(long{Byte(wire.AirTemp)}) +
           " Thermopairs=(" + thermopairs + ")";
}

std::string Fields(const W::BitTag& wire)
{
    return "BitTag Time=" + Fields(wire.Time) + " Number=" + Number(long{wire.Number}) +
           " Value=" + (wire.Value ? "1" : "0");
}

std::string Fields(const W::ByteTag& wire)
{
    return "ByteTag Time=" + Fields(wire.Time) + " Number=" + Number(long{wire.Number}) +
           " Value=" + Number(long{Byte(wire.Value)});
}

std::string Fields(const W::IntTag& wire)
{
    return "IntTag Time=" + Fields(wire.Time) + " Number=" + Number(long{wire.Number}) +
           " Value=" + Number(long{wire.Value});
}

std::string Fields(const W::FloatTag& wire)
{
    return "FloatTag Time=" + Fields(wire.Time) + " Number=" + Number(long{wire.Number}) +
           " Value=" + Number(wire.Value);
}

}  // namespace CorbaTest
