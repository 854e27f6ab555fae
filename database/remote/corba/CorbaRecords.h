#pragma once
// Conversions between the system's records and the remote service's wire
// records. Every wire field is filled: what the system does not keep travels
// as 0. Texts are Windows-1251 here and wide on the wire; the wire's `char`
// carries the byte unchanged.

#include <list>
#include <vector>

#include "Vaultra.hh"
#include "common/CommonData.h"
#include "common/TableType.h"

namespace Vaultra {
namespace Corba {

namespace Wire = CORBACommonData;

void ToIDL(const CommonData::DateTime& from, Wire::DateTime& to);
void ToIDL(const CommonData::Device& from, Wire::Device& to);
void ToIDL(const CommonData::GPSData& from, Wire::GPSData& to);
void ToIDL(const CommonData::SysData& from, Wire::SysData& to);
void ToIDL(const CommonData::DieselData& from, Wire::DieselData& to);
void ToIDL(const CommonData::BitTag& from, Wire::BitTag& to);
void ToIDL(const CommonData::ByteTag& from, Wire::ByteTag& to);
void ToIDL(const CommonData::IntTag& from, Wire::IntTag& to);
void ToIDL(const CommonData::FloatTag& from, Wire::FloatTag& to);

// The millisecond byte is left as it is.
void FromIDL(const Wire::DateTime& from, CommonData::DateTime& to);
// Name, notes, port, serial number and baud rate; the rest is left as it is.
void FromIDL(const Wire::Device& from, CommonData::Device& to);
void FromIDL(const Wire::GPSData& from, CommonData::GPSData& to);
void FromIDL(const Wire::SysData& from, CommonData::SysData& to);
// The first six thermocouple values; slots the record does not carry are 0.
void FromIDL(const Wire::DieselData& from, CommonData::DieselData& to);
void FromIDL(const Wire::BitTag& from, CommonData::BitTag& to);
void FromIDL(const Wire::ByteTag& from, CommonData::ByteTag& to);
void FromIDL(const Wire::IntTag& from, CommonData::IntTag& to);
void FromIDL(const Wire::FloatTag& from, CommonData::FloatTag& to);
void FromIDL(const Wire::DateTimeInterval& from, CommonData::DateTimeInterval& to);

// False for a table the wire does not number (ObjectGroup).
bool ToIDLTableType(enTableType type, Wire::enTableType& wire);

template <class Container, class Sequence>
void ToIDL(const Container& from, Sequence& to)
{
    to.length(static_cast<CORBA::ULong>(from.size()));
    CORBA::ULong i = 0;
    for (const auto& record : from)
        ToIDL(record, to[i++]);
}

// Clears `to`, then appends one record per wire element, in wire order.
template <class Sequence, class Container>
void FromIDL(const Sequence& from, Container& to)
{
    to.clear();
    for (CORBA::ULong i = 0; i < from.length(); ++i) {
        typename Container::value_type record{};
        FromIDL(from[i], record);
        to.push_back(record);
    }
}

void FromIDL(const Wire::CharSeq& from, std::list<unsigned char>& to);

}  // namespace Corba
}  // namespace Vaultra
