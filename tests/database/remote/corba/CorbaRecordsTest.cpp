// Conversions between the system's records and the wire records, without a
// request.

#include <gtest/gtest.h>

#include "database/remote/corba/CorbaRecords.h"
#include "database/remote/corba/ServiceAddress.h"

namespace {

using namespace Vaultra::Corba;

// "Трактор" in Windows-1251.
const char* const Tractor = "\xD2\xF0\xE0\xEA\xF2\xEE\xF0";

TEST(CorbaRecords, DirectionTravelsAsASignedByteAndComesBackFromEitherForm)
{
    CommonData::GPSData record;
    record.Direction = static_cast<int8_t>(200);
    Wire::GPSData wire;
    ToIDL(record, wire);
    EXPECT_EQ(-56, wire.Direction);
    EXPECT_EQ(0.0f, wire.Point.Longitude);
    EXPECT_EQ(0, wire.Time.msecond);

    for (CORBA::Long received : {-56, 200}) {
        wire.Direction = received;
        CommonData::GPSData back;
        FromIDL(wire, back);
        EXPECT_EQ(200, static_cast<uint8_t>(back.Direction)) << received;
    }
}

TEST(CorbaRecords, DieselFuelLevelKeepsItsLow16BitsAndSixThermocouples)
{
    Wire::DieselData wire{};
    wire.FuelLevel = 70000;
    wire.Thermopairs.length(8);
    for (CORBA::ULong i = 0; i < 8; ++i)
        wire.Thermopairs[i] = static_cast<CORBA::Short>(i + 1);
    wire.RefrigTemp = static_cast<CORBA::Char>(200);
    CommonData::DieselData record;
    FromIDL(wire, record);
    EXPECT_EQ(4464, record.FuelLevel);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(i + 1, record.Thermopairs[i]);
    EXPECT_EQ(200, static_cast<uint8_t>(record.RefrigTemp));

    wire.Thermopairs.length(2);
    FromIDL(wire, record);
    EXPECT_EQ(2, record.Thermopairs[1]);
    EXPECT_EQ(0, record.Thermopairs[2]) << "a thermocouple the record does not carry";
}

TEST(CorbaRecords, TableTypesWithoutObjectGroup)
{
    Wire::enTableType wire;
    ASSERT_TRUE(ToIDLTableType(tabDBVersion, wire));
    EXPECT_EQ(CORBACommonData::tabDBVersion, wire);
    EXPECT_EQ(9u, static_cast<unsigned>(wire));
    ASSERT_TRUE(ToIDLTableType(tabJournalParam, wire));
    EXPECT_EQ(8u, static_cast<unsigned>(wire));
    EXPECT_FALSE(ToIDLTableType(tabObjectGroup, wire));
}

TEST(CorbaRecords, DeviceTextsCrossAsWideCharacters)
{
    CommonData::Device device;
    device.SN = 7;
    device.Name = Tractor;
    device.COMPort = "COM3";
    device.BaudRate = 19200;
    Wire::Device wire;
    ToIDL(device, wire);
    EXPECT_EQ(std::wstring(L"Трактор"), std::wstring(wire.Name.in()));

    CommonData::Device back;
    back.ClearDevAfterRead = true;
    back.CardCode = 3;
    FromIDL(wire, back);
    EXPECT_EQ(Tractor, back.Name);
    EXPECT_EQ("COM3", back.COMPort);
    EXPECT_EQ(19200, back.BaudRate);
    EXPECT_TRUE(back.ClearDevAfterRead) << "the wire carries no flag";
    EXPECT_EQ(3, back.CardCode);
}

TEST(CorbaRecords, ServiceAddresses)
{
    struct Case {
        const char* host;
        unsigned port;
        bool valid;
    } cases[] = {
        {"localhost", 2809, true},     {"127.0.0.1", 1, true},        {"db-1.example.org", 65535, true},
        {"[::1]", 2809, true},         {"localhost", 0, false},       {"localhost", 65536, false},
        {"::1", 2809, false},          {"[::1", 2809, false},         {"bad host", 2809, false},
        {"a/b", 2809, false},          {"-lead.example", 2809, false}, {"", 2809, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.valid, IsServiceAddress(c.host, c.port)) << c.host << ":" << c.port;
    EXPECT_TRUE(IsServiceAddress(std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') +
                                     "." + std::string(61, 'd'),
                                 2809));
    EXPECT_FALSE(IsServiceAddress(std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') +
                                      "." + std::string(62, 'd'),
                                  2809));
}

}  // namespace
