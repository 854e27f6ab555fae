/*
 * Drives the refueller feature of a type-6 device through a table. Each row gives the device's
 * starting tags, one call, the requests that call must send, the tags it must leave and the text
 * of its result. The rows show reals cut toward zero before an integer write, and a refused write
 * that is still sent and leaves the old tag. They also show getters that give 0 or -1 when a tag
 * is absent. A second test checks that the same device also yields a fuel-flow option.
 */
#include <gtest/gtest.h>

#include "devices/IDeviceFuelFlow.h"
#include "devices/IDeviceRefueller.h"
#include "tests/devices/logger/FeatureTable.h"

namespace DeviceTests {
namespace {

using Linkora::IDeviceRefueller;
using Sim::Type;

const int kRefuellerType = 6;

// A refueller that also meters fuel flow (integer 40).
class Refueller : public FeatureTest {
protected:
    Refueller() : FeatureTest({Int(40, 0)}, kRefuellerType) {}
};

TEST_F(Refueller, EveryOperationSendsItsRequest)
{
    // Rows with no expected requests, such as GetLastStatus, are answered without any request to
    // the device; rows ending in true expect the fallback result even though the tag is set.
    std::vector<Operation<IDeviceRefueller>> table = {
        {"GetInt50", {Int(50, 5000)}, [](IDeviceRefueller& f) { return Text(f.GetInt50()); }, {Read(Type::Int, 50)},
         {}, "5000"},
        {"SetInt50",
         {},
         [](IDeviceRefueller& f) {
             // 5.7 reaches the device as 5 because the fraction is dropped; this request is
             // matched as a raw frame.
             f.SetInt50(5.7f);
             return kNoResult;
         },
         {Frame("39 30 00 00 12 32 00 00 00 05 00 00 00 B2 00")},
         {Int(50, 5)},
         kNoResult},
        {"GetInt51", {Int(51, -51)}, [](IDeviceRefueller& f) { return Text(f.GetInt51()); }, {Read(Type::Int, 51)},
         {}, "-51"},
        {"SetInt51",
         {},
         [](IDeviceRefueller& f) {
             // -180.9 becomes -180, so the cut is toward zero, not downward.
             f.SetInt51(-180.9f);
             return kNoResult;
         },
         {WriteInt(51, -180)},
         {Int(51, -180)},
         kNoResult},
        {"GetInt52 absent", {}, [](IDeviceRefueller& f) { return Text(f.GetInt52()); }, {Read(Type::Int, 52)}, {},
         "0"},
        {"SetInt52",
         {},
         [](IDeviceRefueller& f) {
             // Half a unit is dropped as well, leaving 0.
             f.SetInt52(0.5f);
             return kNoResult;
         },
         {WriteInt(52, 0)},
         {Int(52, 0)},
         kNoResult},
        {"SetInt53",
         {},
         [](IDeviceRefueller& f) {
             f.SetInt53(53);
             return kNoResult;
         },
         {WriteInt(53, 53)},
         {Int(53, 53)},
         kNoResult},
        {"SetInt53 refused",
         {Refused(Int(53, 1))},
         [](IDeviceRefueller& f) {
             // The write is still sent, the device keeps 1, and the call reports nothing.
             f.SetInt53(53);
             return kNoResult;
         },
         {WriteInt(53, 53)},
         {Int(53, 1)},
         kNoResult},
        {"GetInt53", {Int(53, 53)}, [](IDeviceRefueller& f) { return Text(f.GetInt53()); }, {Read(Type::Int, 53)},
         {}, "53"},
        {"SetFloat21",
         {},
         [](IDeviceRefueller& f) {
             f.SetFloat21(2.25f);
             return kNoResult;
         },
         {WriteReal(21, 2.25f)},
         {Real(21, 2.25f)},
         kNoResult},
        {"GetFloat21", {Real(21, -2.5f)}, [](IDeviceRefueller& f) { return Text(f.GetFloat21()); },
         {Read(Type::Real, 21)}, {}, "-2.5"},
        {"SetInt59",
         {},
         [](IDeviceRefueller& f) {
             f.SetInt59(59);
             return kNoResult;
         },
         {WriteInt(59, 59)},
         {Int(59, 59)},
         kNoResult},
        {"GetInt59", {Int(59, 590)}, [](IDeviceRefueller& f) { return Text(f.GetInt59()); }, {Read(Type::Int, 59)},
         {}, "590"},
        {"GetInt54", {Int(54, 54)}, [](IDeviceRefueller& f) { return Text(f.GetInt54()); }, {Read(Type::Int, 54)},
         {}, "54"},
        {"GetInt55", {Int(55, 55)}, [](IDeviceRefueller& f) { return Text(f.GetInt55()); }, {Read(Type::Int, 55)},
         {}, "55"},
        {"GetInt56", {Int(56, 56)}, [](IDeviceRefueller& f) { return Text(f.GetInt56()); }, {Read(Type::Int, 56)},
         {}, "56"},
        {"GetInt56 absent", {}, [](IDeviceRefueller& f) { return Text(f.GetInt56()); }, {Read(Type::Int, 56)}, {},
         "-1"},
        {"GetInt56 silent", {Int(56, 56)}, [](IDeviceRefueller& f) { return Text(f.GetInt56()); },
         {Read(Type::Int, 56)}, {}, "-1", true},
        {"GetInt58", {Int(58, 58)}, [](IDeviceRefueller& f) { return Text(f.GetInt58()); }, {Read(Type::Int, 58)},
         {}, "58"},
        {"GetInt57 absent", {}, [](IDeviceRefueller& f) { return Text(f.GetInt57()); }, {Read(Type::Int, 57)}, {},
         "0"},
        {"GetInt57", {Int(57, 57)}, [](IDeviceRefueller& f) { return Text(f.GetInt57()); }, {Read(Type::Int, 57)},
         {}, "57"},
        {"ResetChannel",
         {Byte(9, 7), Byte(4, 9)},
         [](IDeviceRefueller& f) {
             // Writes the channel to byte 9 and then clears byte 4, in that order.
             f.ResetChannel(0);
             return kNoResult;
         },
         {WriteByte(9, 0), WriteByte(4, 0)},
         {Byte(9, 0), Byte(4, 0)},
         kNoResult},
        {"ResetChannel with the selector refused",
         {Refused(Byte(9, 7))},
         [](IDeviceRefueller& f) {
             // 258 goes to byte 9 as 2, its low byte; the refused selector keeps 7, and byte 4 is
             // still cleared afterward.
             f.ResetChannel(258);
             return kNoResult;
         },
         {WriteByte(9, 2), WriteByte(4, 0)},
         {Byte(9, 7), Byte(4, 0)},
         kNoResult},
        {"GetLastStatus", {}, [](IDeviceRefueller& f) { return Text(int(f.GetLastStatus())); }, {}, {}, "0"},
    };
    Run(Bind<IDeviceRefueller>(Linkora::optRefueller), table);
}

TEST_F(Refueller, AlsoOffersFuelFlow)
{
    ASSERT_NE(Bind<IDeviceRefueller>(Linkora::optRefueller), nullptr);
    // The flowmeter option comes from the same device that served the refueller.
    InterfacePtr<Linkora::IDeviceOption> flow(device_->GetOption(Linkora::optFlowmeter));
    EXPECT_NE(dynamic_cast<Linkora::IDeviceFuelFlow*>(flow.Get()), nullptr);
}

}  // namespace
}  // namespace DeviceTests
