/*
 * Checks the TOLVANE feature against the simulated logger. It covers plain byte and integer tags,
 * reads that first write a row number to integer 257, and a six-value block read after one such
 * write. It also covers the optional fuel-flow, fuel-level and current parts. Table rows give each
 * call's starting tags, expected requests, final tags and result text. Further tests fill rows
 * through an index register to see which row each read shows, and run the calls concurrently to
 * check that each index write is directly followed by its read. A last group checks that the
 * feature and its parts keep the device alive after the caller lets go.
 */
#include <gtest/gtest.h>

#include "devices/IDeviceTOLVANE.h"
#include "tests/devices/logger/FeatureTable.h"
#include "tests/devices/sim/SimIndexRegister.h"

namespace DeviceTests {
namespace {

using Linkora::IDeviceTOLVANE;
using Sim::Type;

// Integer 257 is the register that every indexed getter and GetBlock writes before reading.
const uint32_t kIndexRegister = 257;

// Fills six shorts through GetBlock and joins them with single spaces. Values wider than 16 bits
// wrap, so 70000 shows as 4464 (70000 - 65536) and 0x18000 shows as -32768.
std::string Block(IDeviceTOLVANE& tolvane, int index)
{
    // Prefilled with 9, so any entry GetBlock left unwritten would show in the text; the expected
    // strings contain none.
    short values[6] = {9, 9, 9, 9, 9, 9};
    tolvane.GetBlock(index, values);
    std::string text;
    for (short value : values)
        text += (text.empty() ? "" : " ") + Text(int(value));
    return text;
}

class TOLVANE : public FeatureTest {
protected:
    // With only integer 256 preloaded, the part getters all return null.
    TOLVANE() : FeatureTest({Int(256, 0)}) {}
};

TEST_F(TOLVANE, EveryOperationSendsItsRequest)
{
    std::vector<Operation<IDeviceTOLVANE>> table = {
        {"GetByte12", {Byte(12, 12)}, [](IDeviceTOLVANE& f) { return Text(f.GetByte12()); }, {Read(Type::Byte, 12)},
         {}, "12"},
        {"GetByte12 of 200", {Byte(12, 200)}, [](IDeviceTOLVANE& f) { return Text(f.GetByte12()); },
         {Read(Type::Byte, 12)}, {}, "-56"},
        {"GetByte12 absent", {}, [](IDeviceTOLVANE& f) { return Text(f.GetByte12()); }, {Read(Type::Byte, 12)}, {},
         "-1"},
        {"SetByte12",
         {},
         [](IDeviceTOLVANE& f) {
             // Bytes read back signed (200 gives -56, and 255 gives -1 like an absent tag), but a
             // write of 212 goes out as 212.
             f.SetByte12(212);
             return kNoResult;
         },
         {WriteByte(12, 212)},
         {Byte(12, 212)},
         kNoResult},
        {"SetByte10",
         {},
         [](IDeviceTOLVANE& f) {
             f.SetByte10(10);
             return kNoResult;
         },
         {WriteByte(10, 10)},
         {Byte(10, 10)},
         kNoResult},
        {"SetByte10 refused",
         {Refused(Byte(10, 1))},
         [](IDeviceTOLVANE& f) {
             // The write is still sent while the device keeps 1.
             f.SetByte10(10);
             return kNoResult;
         },
         {WriteByte(10, 10)},
         {Byte(10, 1)},
         kNoResult},
        {"GetByte10", {Byte(10, 100)}, [](IDeviceTOLVANE& f) { return Text(f.GetByte10()); },
         {Read(Type::Byte, 10)}, {}, "100"},
        {"GetByte11", {Byte(11, 255)}, [](IDeviceTOLVANE& f) { return Text(f.GetByte11()); },
         {Read(Type::Byte, 11)}, {}, "-1"},
        {"SetByte11",
         {},
         [](IDeviceTOLVANE& f) {
             f.SetByte11(11);
             return kNoResult;
         },
         {WriteByte(11, 11)},
         {Byte(11, 11)},
         kNoResult},
        {"GetIndexedInt261",
         {Int(261, 2610)},
         [](IDeviceTOLVANE& f) { return Text(f.GetIndexedInt261(3)); },
         {Frame("39 30 00 00 12 01 01 00 00 03 00 00 00 80 00"), Frame("39 30 00 00 02 05 01 00 00 71 00")},
         {Int(257, 3)},
         "2610"},
        {"GetIndexedInt264", {Int(264, 2640)}, [](IDeviceTOLVANE& f) { return Text(f.GetIndexedInt264(-1)); },
         {WriteInt(257, -1), Read(Type::Int, 264)}, {Int(257, -1)}, "2640"},
        {"GetIndexedInt262", {Int(262, 2620)}, [](IDeviceTOLVANE& f) { return Text(f.GetIndexedInt262(7)); },
         {WriteInt(257, 7), Read(Type::Int, 262)}, {}, "2620"},
        {"GetIndexedInt263 absent", {}, [](IDeviceTOLVANE& f) { return Text(f.GetIndexedInt263(1)); },
         {WriteInt(257, 1), Read(Type::Int, 263)}, {}, "0"},
        {"GetIndexedInt261 with the index refused", {Refused(Int(257, 0)), Int(261, 5)},
         [](IDeviceTOLVANE& f) { return Text(f.GetIndexedInt261(3)); }, {WriteInt(257, 3), Read(Type::Int, 261)},
         {Int(257, 0)}, "5"},
        {"GetIndexedInt261 silent", {Int(261, 5)}, [](IDeviceTOLVANE& f) { return Text(f.GetIndexedInt261(3)); },
         {WriteInt(257, 3), Read(Type::Int, 261)}, {}, "0", true},
        {"GetBlockLength", {}, [](IDeviceTOLVANE& f) { return Text(f.GetBlockLength()); }, {}, {}, "6"},
        {"GetBlockLength silent", {}, [](IDeviceTOLVANE& f) { return Text(f.GetBlockLength()); }, {}, {}, "6", true},
        {"GetBlock",
         {Int(265, 70000), Int(266, -1), Int(267, 32767), Int(268, 0x18000)},
         [](IDeviceTOLVANE& f) { return Block(f, 4); },
         {WriteInt(257, 4), Read(Type::Int, 265), Read(Type::Int, 266), Read(Type::Int, 267), Read(Type::Int, 268),
          Read(Type::Int, 269), Read(Type::Int, 270)},
         {},
         "4464 -1 32767 -32768 0 0"},
        {"GetBlock silent",
         {Int(265, 1)},
         [](IDeviceTOLVANE& f) { return Block(f, 0); },
         {WriteInt(257, 0), Read(Type::Int, 265), Read(Type::Int, 266), Read(Type::Int, 267), Read(Type::Int, 268),
          Read(Type::Int, 269), Read(Type::Int, 270)},
         {},
         "0 0 0 0 0 0",
         true},
        {"GetInt274", {Int(274, 274)}, [](IDeviceTOLVANE& f) { return Text(f.GetInt274(0)); },
         {Read(Type::Int, 274)}, {}, "274"},
        {"GetInt274 of another channel", {Int(274, 274)}, [](IDeviceTOLVANE& f) { return Text(f.GetInt274(7)); },
         {Read(Type::Int, 274)}, {}, "274"},
        {"SetInt274",
         {},
         [](IDeviceTOLVANE& f) {
             // The channel argument does not pick the tag: channel 1 writes integer 274, and
             // channels 0 and 7 read that same tag.
             f.SetInt274(1, -274);
             return kNoResult;
         },
         {WriteInt(274, -274)},
         {Int(274, -274)},
         kNoResult},
        {"GetInt275 absent", {}, [](IDeviceTOLVANE& f) { return Text(f.GetInt275(0)); }, {Read(Type::Int, 275)}, {},
         "0"},
        {"SetInt275",
         {},
         [](IDeviceTOLVANE& f) {
             f.SetInt275(0, 275);
             return kNoResult;
         },
         {WriteInt(275, 275)},
         {Int(275, 275)},
         kNoResult},
        {"GetInt276", {Int(276, 276)}, [](IDeviceTOLVANE& f) { return Text(f.GetInt276(0)); },
         {Read(Type::Int, 276)}, {}, "276"},
        {"SetInt276",
         {},
         [](IDeviceTOLVANE& f) {
             f.SetInt276(0, 276);
             return kNoResult;
         },
         {WriteInt(276, 276)},
         {Int(276, 276)},
         kNoResult},
        {"GetInt277", {Int(277, 277)}, [](IDeviceTOLVANE& f) { return Text(f.GetInt277(0)); },
         {Read(Type::Int, 277)}, {}, "277"},
        {"SetInt277",
         {},
         [](IDeviceTOLVANE& f) {
             f.SetInt277(0, 277);
             return kNoResult;
         },
         {WriteInt(277, 277)},
         {Int(277, 277)},
         kNoResult},
        {"part features of a device without them", {},
         [](IDeviceTOLVANE& f) {
             // A device with only integer 256 gives null for all three parts.
             return Text(f.GetFuelFlow() == nullptr && f.GetFuelLevel() == nullptr && f.GetCurrent() == nullptr);
         },
         {}, {}, "true"},
    };
    Run(Bind<IDeviceTOLVANE>(Linkora::optTolvane), table);
}

TEST_F(TOLVANE, IndexedReadsShowTheSelectedRow)
{
    IDeviceTOLVANE* tolvane = Bind<IDeviceTOLVANE>(Linkora::optTolvane);
    ASSERT_NE(tolvane, nullptr);
    // The window makes integers 261 to 270 show the values of whichever row was last written to
    // 257.
    std::vector<Sim::TagName> window;
    for (uint32_t tag = 261; tag <= 270; ++tag)
        window.push_back({Type::Int, tag});
    Sim::IndexRegister index(SimDevice(), Type::Int, kIndexRegister, window);
    for (uint32_t row = 0; row < 4; ++row) {
        // Row r gets r*1000 + tag for tags 261..264, so index 3 reads 3261 from integer 261 and
        // index 0 reads 263.
        for (uint32_t tag = 261; tag <= 264; ++tag)
            index.SetRowInt(row, tag, int32_t(row * 1000 + tag));
    }
    for (uint32_t tag = 265; tag <= 268; ++tag)
        index.SetRowInt(2, tag, int32_t(tag - 265));
    // Row 2's block values are 0..3 except integer 265, which is overridden with 70000 to show the
    // 16-bit wrap.
    index.SetRowInt(2, 265, 70000);

    EXPECT_EQ(tolvane->GetIndexedInt261(3), 3261);
    EXPECT_EQ(tolvane->GetIndexedInt262(1), 1262);
    EXPECT_EQ(tolvane->GetIndexedInt263(0), 263);
    EXPECT_EQ(tolvane->GetIndexedInt264(2), 2264);
    // Integers 269 and 270 were never set in row 2 and read as 0; row 1 has no block values at
    // all.
    EXPECT_EQ(Block(*tolvane, 2), "4464 1 2 3 0 0");
    EXPECT_EQ(Block(*tolvane, 1), "0 0 0 0 0 0");
}

TEST_F(TOLVANE, IndexAndReadStayTogetherUnderConcurrentUse)
{
    IDeviceTOLVANE* tolvane = Bind<IDeviceTOLVANE>(Linkora::optTolvane);
    ASSERT_NE(tolvane, nullptr);
    SimDevice().SetInt(261, 5);
    short values[6];
    // The checks below require that each index write in the log is directly followed by its own
    // read, and each block read by the next tag's read.
    WhileBusy(
        [&] {
            EXPECT_EQ(tolvane->GetIndexedInt261(3), 5);
            tolvane->GetBlock(4, values);
        },
        30);
    EXPECT_TRUE(AlwaysFollowedBy(Frame("39 30 00 00 12 01 01 00 00 03 00 00 00 80 00"),
                                 Frame("39 30 00 00 02 05 01 00 00 71 00")))
        << Log();
    EXPECT_TRUE(AlwaysFollowedBy(WriteInt(257, 4), Read(Type::Int, 265))) << Log();
    for (uint32_t tag = 265; tag < 270; ++tag)
        EXPECT_TRUE(AlwaysFollowedBy(Read(Type::Int, tag), Read(Type::Int, tag + 1))) << Log();
}

// Adding integer 40 makes the fuel-flow part appear while fuel level and current stay null.
class TOLVANEWithFuelFlow : public FeatureTest {
protected:
    TOLVANEWithFuelFlow() : FeatureTest({Int(256, 0), Int(40, 0)}) {}
};

TEST_F(TOLVANEWithFuelFlow, HoldsTheDevicesPartFeaturesAndTheDevice)
{
    IDeviceTOLVANE* tolvane = Bind<IDeviceTOLVANE>(Linkora::optTolvane);
    ASSERT_NE(tolvane, nullptr);
    EXPECT_NE(tolvane->GetFuelFlow(), nullptr);
    EXPECT_EQ(tolvane->GetFuelLevel(), nullptr);
    EXPECT_EQ(tolvane->GetCurrent(), nullptr);
    // Binding the feature and asking for its parts sent no requests.
    EXPECT_EQ(logger_.RequestCount(), 0u);

    // The caller lets the device go; the feature and its parts keep it.
    InterfacePtr<Linkora::IDeviceOption> held(option_);
    // Dropping both of the caller's references leaves the feature as the only holder of the
    // device.
    option_ = nullptr;
    device_ = nullptr;
    SimDevice().SetInt(46, 46);
    EXPECT_EQ(tolvane->GetFuelFlow()->GetInt46(), 46);
    InterfacePtr<Linkora::IDeviceFuelFlow> flow(tolvane->GetFuelFlow());
    // The flow part alone now keeps the device, and it still reads integer 46.
    held = nullptr;
    EXPECT_EQ(flow->GetInt46(), 46);
    // Still the device the factory handed out: no new device, no probe.
    logger_.ClearLog();
    // With the same address and stream, CreateInstance returns a device without sending any
    // request.
    InterfacePtr<IDevice> again(Linkora::DeviceFactory::CreateInstance(kFeatureAddress, Stream()));
    EXPECT_NE(again.Get(), nullptr);
    EXPECT_EQ(logger_.RequestCount(), 0u) << Log();
}

TEST_F(TOLVANEWithFuelFlow, EveryPartIsTakenWhenTheDeviceHasIt)
{
    // After Reset with integer 90 and real 12, all three parts are present.
    Reset({Int(90, 0), Real(12, 0.0f)});
    IDeviceTOLVANE* tolvane = Bind<IDeviceTOLVANE>(Linkora::optTolvane);
    ASSERT_NE(tolvane, nullptr);
    ASSERT_NE(tolvane->GetFuelLevel(), nullptr);
    ASSERT_NE(tolvane->GetCurrent(), nullptr);
    EXPECT_NE(tolvane->GetFuelFlow(), nullptr);
    SimDevice().SetInt(90, 900);
    // GetInt90 for channel 0 reads integer 90 directly.
    EXPECT_EQ(tolvane->GetFuelLevel()->GetInt90(0), 900);
    EXPECT_EQ(tolvane->GetCurrent()->GetChannelCount(), 1);
}

}  // namespace
}  // namespace DeviceTests
