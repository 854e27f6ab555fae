/*
 * Runs table-driven tests of the GPS feature at 12345, whose device is given int tag 6 as its
 * capability. Each getter sends one read of its tag; absent or silent tags give 0 or false. Byte
 * getters are signed, so 255 gives -1 and 200 gives -56, and GetFloat3AsInt truncates toward zero.
 * Two further tests cover GetPosition: it reads real 0 and then real 1. Under load from another
 * thread, nothing may come between those two reads.
 */
#include <gtest/gtest.h>

#include "devices/IDeviceGPS.h"
#include "tests/devices/logger/FeatureTable.h"

namespace DeviceTests {
namespace {

using Linkora::IDeviceGPS;
using Sim::Type;

class GPS : public FeatureTest {
protected:
    // Int tag 6 = 0 is the capability that gives the device its GPS option.
    GPS() : FeatureTest({Int(6, 0)}) {}
};

TEST_F(GPS, EveryOperationSendsItsRequest)
{
    // Rows that rely on no tag set nothing in before, since each row starts from a fresh device.
    std::vector<Operation<IDeviceGPS>> table = {
        {"GetFloat0", {Real(0, 30.5f)}, [](IDeviceGPS& f) { return Text(f.GetFloat0()); },
         {Frame("39 30 00 00 03 00 00 00 00 6C 00")}, {}, "30.5"},
        {"GetFloat0 absent", {Absent(Type::Real, 0)}, [](IDeviceGPS& f) { return Text(f.GetFloat0()); },
         {Read(Type::Real, 0)}, {}, "0"},
        {"GetFloat1", {Real(1, 59.25f)}, [](IDeviceGPS& f) { return Text(f.GetFloat1()); }, {Read(Type::Real, 1)},
         {}, "59.25"},
        {"GetInt6", {Int(6, -7)}, [](IDeviceGPS& f) { return Text(f.GetInt6()); }, {Read(Type::Int, 6)}, {}, "-7"},
        {"GetFloat2", {Real(2, 1.25f)}, [](IDeviceGPS& f) { return Text(f.GetFloat2()); }, {Read(Type::Real, 2)},
         {}, "1.25"},
        {"GetFloat3", {Real(3, -2.5f)}, [](IDeviceGPS& f) { return Text(f.GetFloat3()); }, {Read(Type::Real, 3)},
         {}, "-2.5"},
        {"GetFloat3AsInt", {Real(3, 12.9f)}, [](IDeviceGPS& f) { return Text(f.GetFloat3AsInt()); },
         {Read(Type::Real, 3)}, {}, "12"},
        {"GetFloat3AsInt negative", {Real(3, -12.9f)}, [](IDeviceGPS& f) { return Text(f.GetFloat3AsInt()); },
         {Read(Type::Real, 3)}, {}, "-12"},
        {"GetBit7", {Bit(7, true)}, [](IDeviceGPS& f) { return Text(f.GetBit7()); }, {Read(Type::Bit, 7)}, {},
         "true"},
        {"GetBit8", {Bit(8, true)}, [](IDeviceGPS& f) { return Text(f.GetBit8()); }, {Read(Type::Bit, 8)}, {},
         "true"},
        {"GetBit8 absent", {Absent(Type::Bit, 8)}, [](IDeviceGPS& f) { return Text(f.GetBit8()); },
         {Read(Type::Bit, 8)}, {}, "false"},
        {"GetByte22 of 255", {Byte(22, 255)}, [](IDeviceGPS& f) { return Text(f.GetByte22()); },
         {Read(Type::Byte, 22)}, {}, "-1"},
        {"GetByte22 absent", {}, [](IDeviceGPS& f) { return Text(f.GetByte22()); }, {Read(Type::Byte, 22)}, {},
         "0"},
        {"GetBit6", {Bit(6, true)}, [](IDeviceGPS& f) { return Text(f.GetBit6()); }, {Read(Type::Bit, 6)}, {},
         "true"},
        {"GetFloat4", {Real(4, 0.75f)}, [](IDeviceGPS& f) { return Text(f.GetFloat4()); }, {Read(Type::Real, 4)},
         {}, "0.75"},
        {"SetFloat4",
         {Real(4, 0.0f)},
         [](IDeviceGPS& f) {
             // The hand-written frame pins the wire layout of a real write, beyond the framing
             // helpers.
             f.SetFloat4(1.5f);
             return kNoResult;
         },
         {Frame("39 30 00 00 13 04 00 00 00 00 00 C0 3F 7F 01")},
         {Real(4, 1.5f)},
         kNoResult},
        {"SetFloat4 refused",
         {Refused(Real(4, 2.0f))},
         [](IDeviceGPS& f) {
             // The refused write leaves real 4 at 2.0.
             f.SetFloat4(1.5f);
             return kNoResult;
         },
         {WriteReal(4, 1.5f)},
         {Real(4, 2.0f)},
         kNoResult},
        {"SetBit9",
         {},
         [](IDeviceGPS& f) {
             f.SetBit9(true);
             return kNoResult;
         },
         {WriteBit(9, true)},
         {Bit(9, true)},
         kNoResult},
        {"GetBit9", {Bit(9, false)}, [](IDeviceGPS& f) { return Text(f.GetBit9()); }, {Read(Type::Bit, 9)}, {},
         "false"},
        {"GetByte24", {Byte(24, 200)}, [](IDeviceGPS& f) { return Text(f.GetByte24()); }, {Read(Type::Byte, 24)},
         {}, "-56"},
        {"SetByte24",
         {},
         [](IDeviceGPS& f) {
             // 200 is written and stored as 200, yet GetByte24 reads it back as 200 - 256 = -56.
             f.SetByte24(200);
             return kNoResult;
         },
         {Frame("39 30 00 00 11 18 00 00 00 C8 5A 01")},
         {Byte(24, 200)},
         kNoResult},
        {"SetInt30",
         {},
         [](IDeviceGPS& f) {
             // Negative ints are written unchanged.
             f.SetInt30(-30);
             return kNoResult;
         },
         {WriteInt(30, -30)},
         {Int(30, -30)},
         kNoResult},
        {"GetInt30", {Int(30, 300)}, [](IDeviceGPS& f) { return Text(f.GetInt30()); }, {Read(Type::Int, 30)}, {},
         "300"},
        {"GetBit9 silent", {Bit(9, true)}, [](IDeviceGPS& f) { return Text(f.GetBit9()); }, {Read(Type::Bit, 9)},
         {}, "false", true},
        {"GetFloat3AsInt silent", {Real(3, 5.5f)}, [](IDeviceGPS& f) { return Text(f.GetFloat3AsInt()); },
         {Read(Type::Real, 3)}, {}, "0", true},
    };
    // The silent rows at the end expect each read repeated once per attempt, and give false and 0.
    Run(Bind<IDeviceGPS>(Linkora::optGPS), table);
}

TEST_F(GPS, PositionIsOnePairOfReads)
{
    IDeviceGPS* gps = Bind<IDeviceGPS>(Linkora::optGPS);
    ASSERT_NE(gps, nullptr);
    // A fresh device holding only the two coordinates, so Check sees just the pair of reads, in
    // order.
    Reset({Real(0, 30.5f), Real(1, 59.25f)});
    Linkora::GPSPosition position = gps->GetPosition();
    EXPECT_EQ(position.Value0, 30.5f);
    EXPECT_EQ(position.Value1, 59.25f);
    Check({Read(Type::Real, 0), Read(Type::Real, 1)}, false);

    // A half the device lacks is 0.
    Reset({Real(1, 59.25f)});
    position = gps->GetPosition();
    EXPECT_EQ(position.Value0, 0.0f);
    EXPECT_EQ(position.Value1, 59.25f);
}

TEST_F(GPS, NoOtherRequestLandsBetweenThePositionsHalves)
{
    IDeviceGPS* gps = Bind<IDeviceGPS>(Linkora::optGPS);
    ASSERT_NE(gps, nullptr);
    // Thirty position reads while another thread keeps sending type requests to the same device.
    WhileBusy([&] { gps->GetPosition(); }, 30);
    // Each logged read of real 0 must be followed directly by the read of real 1; on failure the
    // full log is printed.
    EXPECT_TRUE(AlwaysFollowedBy(Read(Type::Real, 0), Read(Type::Real, 1))) << Log();
}

}  // namespace
}  // namespace DeviceTests
