#include "database/remote/soap/SoapRecords.h"

#include <cstring>

#include "common/Cp1251.h"
#include "common/TimeWord.h"
#include "database/remote/soap/SoapLimits.h"

namespace Vaultra {
namespace Soap {

namespace {

int WireTime(const CommonData::DateTime& time)
{
    return static_cast<int>(CommonData::PackTimeWord(time));
}

CommonData::DateTime RecordTime(int word)
{
    return CommonData::UnpackTimeWord(static_cast<uint32_t>(word));
}

std::string* WireText(struct soap* context, const std::string& text)
{
    std::string* wire = soap_new_std__string(context);
    if (wire)
        *wire = Common::Cp1251ToUtf8(text);
    return wire;
}

std::string RecordText(const std::string* wire)
{
    return wire ? Common::Utf8ToCp1251(*wire) : std::string();
}

// The namespace that the context's table binds to the service's prefix.
std::string ServiceNamespaceOf(const struct soap* context)
{
    for (const Namespace* entry = context->namespaces; entry && entry->id; ++entry)
        if (std::strcmp(entry->id, "vw") == 0)
            return entry->ns;
    return std::string();
}

template <class Wire>
Wire* Allocated(Wire* wire)
{
    if (!wire)
        throw std::bad_alloc();
    return wire;
}

}  // namespace

vw__Device* ToWire(struct soap* context, const CommonData::Device& device)
{
    auto* wire = Allocated(soap_new_vw__Device(context));
    wire->SN = device.SN;
    wire->Name = WireText(context, device.Name);
    wire->Notes = WireText(context, device.Notes);
    wire->COMport = WireText(context, device.COMPort);
    wire->BaudRate = device.BaudRate;
    return wire;
}

vw__Date_USCORETime* ToWire(struct soap* context, const CommonData::DateTime& time)
{
    auto* wire = Allocated(soap_new_vw__Date_USCORETime(context));
    wire->year = time.year;
    wire->month = time.month;
    wire->day = time.day;
    wire->hour = time.hour;
    wire->min_ = time.minute;
    wire->sec = time.second;
    return wire;
}

vw__GPSData* ToWire(struct soap* context, const CommonData::GPSData& record)
{
    auto* wire = Allocated(soap_new_vw__GPSData(context));
    wire->Time = WireTime(record.Time);
    wire->Speed = record.Speed;
    wire->Direction = static_cast<unsigned char>(record.Direction);
    wire->Longitude = record.Longitude;
    wire->Latitude = record.Latitude;
    return wire;
}

vw__SysData* ToWire(struct soap* context, const CommonData::SysData& record)
{
    auto* wire = Allocated(soap_new_vw__SysData(context));
    wire->Time = WireTime(record.Time);
    wire->Type = static_cast<unsigned char>(record.Type);
    wire->cData = static_cast<unsigned char>(record.cData);
    wire->nData = record.nData;
    wire->fData = record.fData;
    return wire;
}

vw__DieselData* ToWire(struct soap* context, const CommonData::DieselData& record)
{
    auto* wire = Allocated(soap_new_vw__DieselData(context));
    wire->Time = WireTime(record.Time);
    wire->Number = record.Number;
    wire->State = record.State;
    wire->DRT = record.DRT;
    wire->WorkTime = record.WorkTime;
    wire->RefrigTemp = static_cast<unsigned char>(record.RefrigTemp);
    wire->OilPress = static_cast<unsigned char>(record.OilPress);
    wire->OilTemp = static_cast<unsigned char>(record.OilTemp);
    wire->AirTemp = static_cast<unsigned char>(record.AirTemp);
    wire->FuelLevel = record.FuelLevel;
    // Always written, always empty (the thermocouples are not carried), in
    // the service's namespace declared as its own default.
    const std::string thermopairs = "<Thermopairs xmlns=\"" + ServiceNamespaceOf(context) + "\"/>";
    wire->__Thermopairs = Allocated(soap_strdup(context, thermopairs.c_str()));
    return wire;
}

vw__BitTag* ToWire(struct soap* context, const CommonData::BitTag& record)
{
    auto* wire = Allocated(soap_new_vw__BitTag(context));
    wire->Time = WireTime(record.Time);
    wire->Number = record.Number;
    wire->Value = record.Value ? 1 : 0;
    return wire;
}

vw__ByteTag* ToWire(struct soap* context, const CommonData::ByteTag& record)
{
    auto* wire = Allocated(soap_new_vw__ByteTag(context));
    wire->Time = WireTime(record.Time);
    wire->Number = record.Number;
    wire->Value = static_cast<unsigned char>(record.Value);
    return wire;
}

vw__IntTag* ToWire(struct soap* context, const CommonData::IntTag& record)
{
    auto* wire = Allocated(soap_new_vw__IntTag(context));
    wire->Time = WireTime(record.Time);
    wire->Number = record.Number;
    wire->Value = record.Value;
    return wire;
}

vw__FloatTag* ToWire(struct soap* context, const CommonData::FloatTag& record)
{
    auto* wire = Allocated(soap_new_vw__FloatTag(context));
    wire->Time = WireTime(record.Time);
    wire->Number = record.Number;
    wire->Value = record.Value;
    return wire;
}

bool FromWire(const vw__Device& wire, CommonData::Device& device)
{
    device.SN = wire.SN;
    device.Name = RecordText(wire.Name);
    device.Notes = RecordText(wire.Notes);
    device.COMPort = RecordText(wire.COMport);
    device.BaudRate = wire.BaudRate;
    // One byte a character once converted.
    return device.COMPort.size() <= kMaxPortNameLength;
}

void FromWire(const vw__Date_USCORETime& wire, CommonData::DateTime& time)
{
    time.year = static_cast<uint16_t>(wire.year);
    time.month = static_cast<uint8_t>(wire.month);
    time.day = static_cast<uint8_t>(wire.day);
    time.hour = static_cast<uint8_t>(wire.hour);
    time.minute = static_cast<uint8_t>(wire.min_);
    time.second = static_cast<uint8_t>(wire.sec);
}

void FromWire(const vw__GPSData& wire, CommonData::GPSData& record)
{
    record.Time = RecordTime(wire.Time);
    record.Speed = wire.Speed;
    record.Direction = static_cast<int8_t>(wire.Direction);
    record.Longitude = wire.Longitude;
    record.Latitude = wire.Latitude;
}

void FromWire(const vw__SysData& wire, CommonData::SysData& record)
{
    record.Time = RecordTime(wire.Time);
    record.Type = static_cast<int8_t>(wire.Type);
    record.cData = static_cast<int8_t>(wire.cData);
    record.nData = wire.nData;
    record.fData = wire.fData;
}

void FromWire(const vw__DieselData& wire, CommonData::DieselData& record)
{
    record.Time = RecordTime(wire.Time);
    record.Number = wire.Number;
    record.State = wire.State;
    record.DRT = wire.DRT;
    record.WorkTime = wire.WorkTime;
    record.RefrigTemp = static_cast<int8_t>(wire.RefrigTemp);
    record.OilPress = static_cast<int8_t>(wire.OilPress);
    record.OilTemp = static_cast<int8_t>(wire.OilTemp);
    record.AirTemp = static_cast<int8_t>(wire.AirTemp);
    record.FuelLevel = static_cast<int16_t>(static_cast<uint16_t>(wire.FuelLevel & 0xFFFF));
    for (int16_t& value : record.Thermopairs)
        value = 0;
}

void FromWire(const vw__BitTag& wire, CommonData::BitTag& record)
{
    record.Time = RecordTime(wire.Time);
    record.Number = wire.Number;
    record.Value = wire.Value > 0;
}

void FromWire(const vw__ByteTag& wire, CommonData::ByteTag& record)
{
    record.Time = RecordTime(wire.Time);
    record.Number = wire.Number;
    record.Value = static_cast<int8_t>(wire.Value);
}

void FromWire(const vw__IntTag& wire, CommonData::IntTag& record)
{
    record.Time = RecordTime(wire.Time);
    record.Number = wire.Number;
    record.Value = wire.Value;
}

void FromWire(const vw__FloatTag& wire, CommonData::FloatTag& record)
{
    record.Time = RecordTime(wire.Time);
    record.Number = wire.Number;
    record.Value = wire.Value;
}

bool ToWire(enTableType table, vw__enTableType& wire)
{
    if (table == tabDBVersion) {
        wire = vw__enTableType::tDBVersion;
        return true;
    }
    if (table < tabDevice || table > tabJournalParam)
        return false;
    wire = static_cast<vw__enTableType>(table);
    return true;
}

}  // namespace Soap
}  // namespace Vaultra
