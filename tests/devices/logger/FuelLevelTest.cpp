/*
 * Runs table-driven tests of the fuel-level feature at 12345 through FeatureTest, whose device is
 * given int tag 90 as its capability. Each row sets tags, makes one call, and checks the exact
 * request frames, the tags afterwards and the result text. The level table travels as one 512-byte
 * page. SampleTable builds tables with any point count, PageOf builds the page bytes the device
 * should hold, and Describe turns a whole table read into one string. A second test checks the
 * start of the written frame byte by byte.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "devices/IDeviceFuelLevel.h"
#include "tests/devices/logger/FeatureTable.h"

namespace DeviceTests {
namespace {

using Linkora::IDeviceFuelLevel;
using Linkora::LevelTable;
using Sim::Bytes;
using Sim::Type;

const uint32_t kLevelTablePage = 0x5000001;

// The point count is taken as given, even out of range, so rows can test rejection. Values grow
// with the index: point 0 is -5/0 and point 1 is 95/-70000. The flow values are negative and
// exceed 16 bits, which tests full 32-bit signed fields.
LevelTable SampleTable(int32_t points)
{
    LevelTable table;
    table.pLOF = points;
    for (int i = 0; i < 32; ++i) {
        table.vLOF[i] = i * 100 - 5;
        table.fLOF[i] = -i * 70000;
    }
    return table;
}

// The page as the device keeps it: the fields little-endian one after
// another, then zeros.
Bytes PageOf(const LevelTable& table)
{
    Bytes page;
    // Casting to uint32_t keeps the two's-complement bits, so -5 becomes FB FF FF FF.
    Sim::AppendU32(page, uint32_t(table.pLOF));
    for (int32_t value : table.vLOF)
        Sim::AppendU32(page, uint32_t(value));
    for (int32_t value : table.fLOF)
        Sim::AppendU32(page, uint32_t(value));
    // 1 + 32 + 32 fields of 4 bytes fill 260 bytes, and resizing pads the page with 252 zeros to
    // 512.
    page.resize(512);
    return page;
}

std::string Describe(bool result, const LevelTable& table)
{
    // The flag and all 65 numbers go into one string, so a mismatch shows the whole table at once.
    std::string text = Text(result) + " points " + Text(int(table.pLOF)) + ":";
    for (int i = 0; i < 32; ++i)
        text += " " + Text(int(table.vLOF[i])) + "/" + Text(int(table.fLOF[i]));
    return text;
}

std::string GetTable(IDeviceFuelLevel& level)
{
    LevelTable table;
    // The 0x55 fill means the failing rows, which expect Describe(false, zeros), pass only if a
    // failed read clears every field.
    memset(&table, 0x55, sizeof table);
    // Channel 3 is asked for, yet the rows expect the same page read as for channel 0: the channel
    // does not enter the request.
    bool result = level.GetLevelTable(3, table);
    return Describe(result, table);
}

class FuelLevel : public FeatureTest {
protected:
    // Int tag 90 = 0 is the capability that gives the device its level-meter option.
    FuelLevel() : FeatureTest({Int(90, 0)}) {}
};

TEST_F(FuelLevel, EveryOperationSendsItsRequest)
{
    const LevelTable full = SampleTable(32);
    const Bytes fullPage = PageOf(full);
    // Value-initialised, so every field is 0: the table a failed read must produce.
    const LevelTable zeros = LevelTable();
    // GetChannelCount answers 1 without any request, even when the logger is silent.
    std::vector<Operation<IDeviceFuelLevel>> table = {
        {"GetChannelCount", {}, [](IDeviceFuelLevel& f) { return Text(f.GetChannelCount()); }, {}, {}, "1"},
        {"GetChannelCount silent", {}, [](IDeviceFuelLevel& f) { return Text(f.GetChannelCount()); }, {}, {}, "1",
         true},
        {"SelectChannel",
         {},
         [](IDeviceFuelLevel& f) {
             // Selecting a channel sends nothing.
             f.SelectChannel(4);
             return kNoResult;
         },
         {},
         {},
         kNoResult},
        {"SetState on",
         {Bit(0, false)},
         [](IDeviceFuelLevel& f) {
             // Switching on writes true to bit tag 0.
             f.SetState(0, Linkora::flsON);
             return kNoResult;
         },
         {Frame("39 30 00 00 10 00 00 00 00 01 7A 00")},
         {Bit(0, true)},
         kNoResult},
        {"SetState off",
         {Bit(0, true)},
         [](IDeviceFuelLevel& f) {
             // Switching off writes false to bit 0.
             f.SetState(0, Linkora::flsOFF);
             return kNoResult;
         },
         {WriteBit(0, false)},
         {Bit(0, false)},
         kNoResult},
        {"SetState 2 is off",
         {Bit(0, true)},
         [](IDeviceFuelLevel& f) {
             // 2 is not treated as on: it writes false, just like off.
             f.SetState(0, Linkora::enFuelLevelState(2));
             return kNoResult;
         },
         {WriteBit(0, false)},
         {Bit(0, false)},
         kNoResult},
        {"GetState", {Bit(0, true)}, [](IDeviceFuelLevel& f) { return Text(int(f.GetState(0))); },
         {Read(Type::Bit, 0)}, {}, "1"},
        {"GetState absent", {}, [](IDeviceFuelLevel& f) { return Text(int(f.GetState(0))); },
         {Read(Type::Bit, 0)}, {}, "0"},
        {"GetInt90", {Int(90, 1234)}, [](IDeviceFuelLevel& f) { return Text(f.GetInt90(0)); },
         {Read(Type::Int, 90)}, {}, "1234"},
        {"GetInt90 of another channel", {Int(90, 1234)}, [](IDeviceFuelLevel& f) { return Text(f.GetInt90(5)); },
         {Read(Type::Int, 90)}, {}, "1234"},
        {"GetInt92", {Int(92, -92)}, [](IDeviceFuelLevel& f) { return Text(f.GetInt92(0)); },
         {Read(Type::Int, 92)}, {}, "-92"},
        {"GetInt92 absent", {}, [](IDeviceFuelLevel& f) { return Text(f.GetInt92(0)); }, {Read(Type::Int, 92)}, {},
         "0"},
        {"SetLevelTable of 32 points",
         {},
         [&](IDeviceFuelLevel& f) { return Text(f.SetLevelTable(0, full)); },
         {Write(Type::Page512, kLevelTablePage, fullPage)},
         {Page(Type::Page512, kLevelTablePage, fullPage)},
         "true"},
        {"SetLevelTable of 33 points",
         {},
         [](IDeviceFuelLevel& f) { return Text(f.SetLevelTable(0, SampleTable(33))); },
         {},
         {Absent(Type::Page512, kLevelTablePage)},
         "false"},
        {"SetLevelTable of -1 points",
         {},
         [](IDeviceFuelLevel& f) { return Text(f.SetLevelTable(0, SampleTable(-1))); },
         {},
         {Absent(Type::Page512, kLevelTablePage)},
         "false"},
        {"SetLevelTable refused",
         {Refused(Page(Type::Page512, kLevelTablePage, Bytes(512, 1)))},
         [&](IDeviceFuelLevel& f) { return Text(f.SetLevelTable(0, full)); },
         {Write(Type::Page512, kLevelTablePage, fullPage)},
         {Page(Type::Page512, kLevelTablePage, Bytes(512, 1))},
         "false"},
        {"GetLevelTable",
         {Page(Type::Page512, kLevelTablePage, fullPage)},
         GetTable,
         {Read(Type::Page512, kLevelTablePage)},
         {},
         Describe(true, full)},
        {"GetLevelTable absent", {}, GetTable, {Read(Type::Page512, kLevelTablePage)}, {}, Describe(false, zeros)},
        {"GetLevelTable of 33 points",
         {Page(Type::Page512, kLevelTablePage, PageOf(SampleTable(33)))},
         GetTable,
         {Read(Type::Page512, kLevelTablePage)},
         {},
         Describe(false, zeros)},
        {"GetLevelTable of -1 points",
         {Page(Type::Page512, kLevelTablePage, PageOf(SampleTable(-1)))},
         GetTable,
         {Read(Type::Page512, kLevelTablePage)},
         {},
         Describe(false, zeros)},
        {"GetLevelTable silent",
         {Page(Type::Page512, kLevelTablePage, fullPage)},
         GetTable,
         {Read(Type::Page512, kLevelTablePage)},
         {},
         Describe(false, zeros),
         true},
        {"SetInt91",
         {},
         [](IDeviceFuelLevel& f) {
             // GetInt91 reads the same tag back. An absent tag 91 reads as -1, so 0 is a real
             // value.
             f.SetInt91(91);
             return kNoResult;
         },
         {WriteInt(91, 91)},
         {Int(91, 91)},
         kNoResult},
        {"SetInt91 of 0 sends nothing",
         {Int(91, 5)},
         [](IDeviceFuelLevel& f) {
             // 0 is not sent, and tag 91 keeps its 5.
             f.SetInt91(0);
             return kNoResult;
         },
         {},
         {Int(91, 5)},
         kNoResult},
        {"GetInt91", {Int(91, 0)}, [](IDeviceFuelLevel& f) { return Text(f.GetInt91()); }, {Read(Type::Int, 91)},
         {}, "0"},
        {"GetInt91 absent", {}, [](IDeviceFuelLevel& f) { return Text(f.GetInt91()); }, {Read(Type::Int, 91)}, {},
         "-1"},
        {"GetLastStatus", {}, [](IDeviceFuelLevel& f) { return Text(int(f.GetLastStatus())); }, {}, {}, "0"},
    };
    // The rows run in order, each on a fresh device.
    Run(Bind<IDeviceFuelLevel>(Linkora::optLevelmeter), table);
}

TEST_F(FuelLevel, LevelTablePageStartsAsWrittenOut)
{
    IDeviceFuelLevel* level = Bind<IDeviceFuelLevel>(Linkora::optLevelmeter);
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->SetLevelTable(0, SampleTable(32)));
    // Setting the table is one exchange: no channel selection and no read-back.
    std::vector<Sim::Exchange> log = logger_.Log();
    ASSERT_EQ(log.size(), 1u);
    const Bytes& frame = log[0].request.raw;
    // 9 bytes before the 512-byte page and 2 after it make 523.
    ASSERT_EQ(frame.size(), 523u);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 9), Frame("39 30 00 00 15 01 00 00 05"));
    // Point count 32, then the first value of point 0 (-5) and of point 1 (95).
    EXPECT_EQ(Bytes(frame.begin() + 9, frame.begin() + 21), Frame("20 00 00 00 FB FF FF FF 5F 00 00 00"));
    // Past the 260 bytes of fields the page is all zeros, up to the frame's last two bytes.
    EXPECT_EQ(Bytes(frame.begin() + 9 + 260, frame.end() - 2), Bytes(252, 0));
}

}  // namespace
}  // namespace DeviceTests
