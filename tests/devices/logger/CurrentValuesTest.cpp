/*
 * Table test of the current-values feature on a device whose probe finds real tag 12. Each row
 * names the tags set beforehand, the call, the requests it must send, the tags it must leave and
 * the text of its result. Rows marked true run against a line that never answers. Run binds the
 * feature once and plays every row in turn.
 */
#include <gtest/gtest.h>

#include "devices/IDeviceCurrent.h"
#include "tests/devices/logger/FeatureTable.h"

namespace DeviceTests {
namespace {

using Linkora::IDeviceCurrent;
using Sim::Type;

class CurrentValues : public FeatureTest {
protected:
    // Real tag 12 is the tag whose presence makes the probe report the current-values feature.
    CurrentValues() : FeatureTest({Real(12, 0.0f)}) {}
};

TEST_F(CurrentValues, EveryOperationSendsItsRequest)
{
    // GetChannelCount answers 1 from no request at all, so it gives 1 even on a silent line.
    std::vector<Operation<IDeviceCurrent>> table = {
        {"GetChannelCount", {}, [](IDeviceCurrent& f) { return Text(f.GetChannelCount()); }, {}, {}, "1"},
        {"GetChannelCount silent", {}, [](IDeviceCurrent& f) { return Text(f.GetChannelCount()); }, {}, {}, "1",
         true},
        {"SetBit3",
         {Bit(3, false)},
         [](IDeviceCurrent& f) {
             // The argument 5 does not choose the tag: the write always goes to bit 3 and sets it.
             f.SetBit3(5);
             return kNoResult;
         },
         {WriteBit(3, true)},
         {Bit(3, true)},
         kNoResult},
        {"ClearBit3",
         {Bit(3, true)},
         [](IDeviceCurrent& f) {
             // Clearing writes false to bit 3, whatever the argument.
             f.ClearBit3(0);
             return kNoResult;
         },
         {WriteBit(3, false)},
         {Bit(3, false)},
         kNoResult},
        {"ClearBit3 refused",
         {Refused(Bit(3, true))},
         [](IDeviceCurrent& f) {
             // The device refuses the write, so the request still goes out once, but bit 3 stays
             // set. The call reports nothing back.
             f.ClearBit3(0);
             return kNoResult;
         },
         {WriteBit(3, false)},
         {Bit(3, true)},
         kNoResult},
        {"GetBit3", {Bit(3, true)}, [](IDeviceCurrent& f) { return Text(f.GetBit3(9)); }, {Read(Type::Bit, 3)}, {},
         "true"},
        {"GetBit3 silent", {Bit(3, true)}, [](IDeviceCurrent& f) { return Text(f.GetBit3(0)); },
         {Read(Type::Bit, 3)}, {}, "false", true},
        {"GetFloat15", {Real(15, 1.5f)}, [](IDeviceCurrent& f) { return Text(f.GetFloat15(0)); },
         {Read(Type::Real, 15)}, {}, "1.5"},
        {"GetFloat15 absent", {}, [](IDeviceCurrent& f) { return Text(f.GetFloat15(0)); }, {Read(Type::Real, 15)},
         {}, "0"},
        {"GetFloat16", {Real(16, 1.75f)}, [](IDeviceCurrent& f) { return Text(f.GetFloat16(0)); },
         {Read(Type::Real, 16)}, {}, "1.75"},
        {"GetFloat17", {Real(17, -2.0f)}, [](IDeviceCurrent& f) { return Text(f.GetFloat17(0)); },
         {Read(Type::Real, 17)}, {}, "-2"},
        {"GetFloat12", {Real(12, 0.25f)}, [](IDeviceCurrent& f) { return Text(f.GetFloat12(0)); },
         {Read(Type::Real, 12)}, {}, "0.25"},
        {"GetFloat13", {Real(13, 3.0f)}, [](IDeviceCurrent& f) { return Text(f.GetFloat13(0)); },
         {Read(Type::Real, 13)}, {}, "3"},
        {"GetFloat14", {Real(14, 4.0f)}, [](IDeviceCurrent& f) { return Text(f.GetFloat14(0)); },
         {Read(Type::Real, 14)}, {}, "4"},
        {"SetFloat12",
         {},
         [](IDeviceCurrent& f) {
             // Each SetFloat writes its own real tag with the given value. The first argument does
             // not change the tag, as SetFloat14(3, ...) shows.
             f.SetFloat12(0, 1.0f);
             return kNoResult;
         },
         {WriteReal(12, 1.0f)},
         {Real(12, 1.0f)},
         kNoResult},
        {"SetFloat13",
         {},
         [](IDeviceCurrent& f) {
             f.SetFloat13(0, 2.5f);
             return kNoResult;
         },
         {WriteReal(13, 2.5f)},
         {Real(13, 2.5f)},
         kNoResult},
        {"SetFloat14",
         {},
         [](IDeviceCurrent& f) {
             // The first argument 3 still lands on tag 14.
             f.SetFloat14(3, -1.0f);
             return kNoResult;
         },
         {WriteReal(14, -1.0f)},
         {Real(14, -1.0f)},
         kNoResult},
        {"SetByte13 of 300 writes its low byte",
         {},
         [](IDeviceCurrent& f) {
             // 300 does not fit a byte. Only 300 − 256 = 44 reaches byte tag 13, as the
             // after-state Byte(13, 44) shows.
             f.SetByte13(300);
             return kNoResult;
         },
         {Frame("39 30 00 00 11 0D 00 00 00 2C B3 00")},
         {Byte(13, 44)},
         kNoResult},
        {"SetByte13 of 0 sends nothing",
         {Byte(13, 7)},
         [](IDeviceCurrent& f) {
             // Zero sends no request, so the earlier value 7 stays in place.
             f.SetByte13(0);
             return kNoResult;
         },
         {},
         {Byte(13, 7)},
         kNoResult},
        {"SetByte13 of -3 sends nothing",
         {},
         [](IDeviceCurrent& f) {
             // A negative value sends nothing either, and the tag stays absent.
             f.SetByte13(-3);
             return kNoResult;
         },
         {},
         {Absent(Type::Byte, 13)},
         kNoResult},
        {"GetByte13 of 200", {Byte(13, 200)}, [](IDeviceCurrent& f) { return Text(f.GetByte13()); },
         {Read(Type::Byte, 13)}, {}, "-56"},
        {"GetByte13 absent", {}, [](IDeviceCurrent& f) { return Text(f.GetByte13()); }, {Read(Type::Byte, 13)},
         {}, "-1"},
        {"GetLastStatus", {}, [](IDeviceCurrent& f) { return Text(int(f.GetLastStatus())); }, {}, {}, "0"},
    };
    // GetByte13 reads the byte as signed, so a stored 200 comes back as 200 − 256 = −56. An
    // unreadable tag gives −1.
    Run(Bind<IDeviceCurrent>(Linkora::optCurrent), table);
}

}  // namespace
}  // namespace DeviceTests
