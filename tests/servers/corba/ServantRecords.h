#pragma once
// The test servant's own reading of the wire records, written from the
// interface description alone and apart from the client's conversions, so that
// a fault in those cannot cancel itself out on the way there and back. It also
// renders a received record field by field for the call log.
//
// As a service would: every wire member is taken or given as the description
// declares it; a `char` is a byte (0 to 255), a `long` is kept whole where the
// stored record is as wide. The position's `Point` is neither read nor filled.

#include <list>
#include <string>
#include <vector>

#include "Vaultra.hh"
#include "common/CommonData.h"
#include "common/TableType.h"

namespace CorbaTest {

CommonData::DateTime Stored(const CORBACommonData::DateTime& wire);
CommonData::Device Stored(const CORBACommonData::Device& wire);
CommonData::GPSData Stored(const CORBACommonData::GPSData& wire);
CommonData::SysData Stored(const CORBACommonData::SysData& wire);
CommonData::DieselData Stored(const CORBACommonData::DieselData& wire);
CommonData::BitTag Stored(const CORBACommonData::BitTag& wire);
CommonData::ByteTag Stored(const CORBACommonData::ByteTag& wire);
CommonData::IntTag Stored(const CORBACommonData::IntTag& wire);
CommonData::FloatTag Stored(const CORBACommonData::FloatTag& wire);

CORBACommonData::DateTime Sent(const CommonData::DateTime& time);
CORBACommonData::Device Sent(const CommonData::Device& device);
CORBACommonData::GPSData Sent(const CommonData::GPSData& record);
CORBACommonData::SysData Sent(const CommonData::SysData& record);
CORBACommonData::DieselData Sent(const CommonData::DieselData& record);
CORBACommonData::BitTag Sent(const CommonData::BitTag& record);
CORBACommonData::ByteTag Sent(const CommonData::ByteTag& record);
CORBACommonData::IntTag Sent(const CommonData::IntTag& record);
CORBACommonData::FloatTag Sent(const CommonData::FloatTag& record);
CORBACommonData::DateTimeInterval Sent(const CommonData::DateTimeInterval& interval);

// Every element of a sequence, in order.
template <class Sequence>
auto StoredList(const Sequence& wire)
{
    std::vector<decltype(Stored(wire[0]))> records;
    for (CORBA::ULong i = 0; i < wire.length(); ++i)
        records.push_back(Stored(wire[i]));
    return records;
}

template <class Sequence, class Container>
void SendList(const Container& records, Sequence& wire)
{
    wire.length(static_cast<CORBA::ULong>(records.size()));
    CORBA::ULong i = 0;
    for (const auto& record : records)
        wire[i++] = Sent(record);
}

// The stored table a wire table number names (tabDBVersion is 9 on the wire);
// false for a number beyond the enumeration.
bool StoredTable(CORBACommonData::enTableType wire, enTableType& table);

// "Kind member=value ...", the members in the order of the description:
// times as "(hour, minute, second, msecond, day, month, year)", `char` as its
// byte value, `boolean` as 0 or 1, floats with nine significant digits, wide
// strings in quotes as UTF-8.
std::string Fields(const CORBACommonData::DateTime& wire);
std::string Fields(const CORBACommonData::Device& wire);
std::string Fields(const CORBACommonData::GPSData& wire);
std::string Fields(const CORBACommonData::SysData& wire);
std::string Fields(const CORBACommonData::DieselData& wire);
std::string Fields(const CORBACommonData::BitTag& wire);
std::string Fields(const CORBACommonData::ByteTag& wire);
std::string Fields(const CORBACommonData::IntTag& wire);
std::string Fields(const CORBACommonData::FloatTag& wire);

}  // namespace CorbaTest
