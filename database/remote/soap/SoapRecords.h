#pragma once
// Conversions between the system's records and the web service's messages.
// Texts are Windows-1251 here and UTF-8 on the wire; times travel as the
// packed time word, filter bounds and time ranges as calendar fields.
//
// Message records are allocated in the call's runtime context, which frees
// them when the call ends.

#include "common/CommonData.h"
#include "common/TableType.h"
#include "soapH.h"

namespace Vaultra {
namespace Soap {

vw__Device* ToWire(struct soap* context, const CommonData::Device& device);
vw__Date_USCORETime* ToWire(struct soap* context, const CommonData::DateTime& time);
vw__GPSData* ToWire(struct soap* context, const CommonData::GPSData& record);
vw__SysData* ToWire(struct soap* context, const CommonData::SysData& record);
vw__DieselData* ToWire(struct soap* context, const CommonData::DieselData& record);
vw__BitTag* ToWire(struct soap* context, const CommonData::BitTag& record);
vw__ByteTag* ToWire(struct soap* context, const CommonData::ByteTag& record);
vw__IntTag* ToWire(struct soap* context, const CommonData::IntTag& record);
vw__FloatTag* ToWire(struct soap* context, const CommonData::FloatTag& record);

// Serial number, name, notes, COM port and baud rate; the other fields of
// `device` stay as they are. A missing string reads as empty. False when a
// text is longer than its stored column can hold.
bool FromWire(const vw__Device& wire, CommonData::Device& device);
// The calendar fields; the millisecond stays as it is.
void FromWire(const vw__Date_USCORETime& wire, CommonData::DateTime& time);
void FromWire(const vw__GPSData& wire, CommonData::GPSData& record);
void FromWire(const vw__SysData& wire, CommonData::SysData& record);
void FromWire(const vw__DieselData& wire, CommonData::DieselData& record);
void FromWire(const vw__BitTag& wire, CommonData::BitTag& record);
void FromWire(const vw__ByteTag& wire, CommonData::ByteTag& record);
void FromWire(const vw__IntTag& wire, CommonData::IntTag& record);
void FromWire(const vw__FloatTag& wire, CommonData::FloatTag& record);

// The wire enumeration names the stored tables Device to JournalParam by
// their numbers and DBVersion as "tDBVersion"; it has no literal for the
// object-group table, which gives false.
bool ToWire(enTableType table, vw__enTableType& wire);

}  // namespace Soap
}  // namespace Vaultra
