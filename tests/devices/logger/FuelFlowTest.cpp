/*
 * Tests the fuel-flow feature of a simulated logger device at address 12, reached over a line
 * stream opened by the fixture. Each test binds the feature, drives it, and checks three things:
 * the values it returns, the tags left on the simulated device, and the request log kept by the
 * logger. Nearly every channel operation first writes byte tag 9 with the channel number, so the
 * expected logs come in select-then-access pairs. Unplug silences the logger for good, after which
 * the calls must return their failure values.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "devices/IDeviceFuelFlow.h"
#include "tests/devices/LineFixture.h"

namespace DeviceTests {
namespace {

using Linkora::FlowTable;
using Linkora::IDeviceFuelFlow;
using Sim::Bytes;
using Sim::Type;
using Strings = std::vector<std::string>;

const uint32_t kAddress = 12;
// Appears in the request log in decimal as 83886080.
const uint32_t kFlowTablePage = 0x5000000;

class FuelFlow : public LineTest {
protected:
    // sim_ is declared before stream_, so the device at address 12 exists before the stream opens.
    // Int tag 40 starts at 0.
    FuelFlow() : sim_(AddDevice(kAddress)), stream_(OpenStream()) { sim_.SetInt(40, 0); }

    // Binding can fail, so every test asserts the pointer before using it.
    IDeviceFuelFlow* Bind() { return BindFeature<IDeviceFuelFlow>(stream_, kAddress, Linkora::optFlowmeter); }

    // Every later request goes unanswered, each attempt after 2 ms.
    void Unplug()
    {
        // Short time-outs come first, so each unanswered request, with all its attempts, ends
        // quickly.
        Linkora::StreamFactory::SetTimeouts(2, 0);
        logger_.Inject(Sim::Fault::Silence, Sim::Logger::kForever);
    }

    // The simulated device itself: tests set and inspect tags here directly, without sending any
    // request over the line.
    Sim::Device& sim_;
    InterfacePtr<IDataStream> stream_;
};

TEST_F(FuelFlow, ChannelCountFromTheDeviceOrTwo)
{
    IDeviceFuelFlow* flow = Bind();
    ASSERT_NE(flow, nullptr);
    // With no int tag 278 on the device, the count falls back to 2.
    EXPECT_EQ(flow->GetChannelCount(), 2);
    for (int count : {0, -4, 3, 100000}) {
        sim_.SetInt(278, count);
        // The stored count is returned as it is, even 0, negatives and 100000.
        EXPECT_EQ(flow->GetChannelCount(), count);
    }
    // Only SelectableFuelFlowChannels bounds the count: -4 becomes 0, 3 stays 3, and 100000 is
    // held at 256.
    EXPECT_EQ(Linkora::SelectableFuelFlowChannels(-4), 0);
    EXPECT_EQ(Linkora::SelectableFuelFlowChannels(3), 3);
    EXPECT_EQ(Linkora::SelectableFuelFlowChannels(100000), 256);
    Unplug();
    // An unreachable device also reports 2.
    EXPECT_EQ(flow->GetChannelCount(), 2);
}

TEST_F(FuelFlow, ChannelValueFollowsTheChannelsKind)
{
    IDeviceFuelFlow* flow = Bind();
    ASSERT_NE(flow, nullptr);
    sim_.SetInt(42, 1000);
    sim_.SetReal(10, 2.5f);

    // Kind 0 keeps the channel's value in int tag 42.
    sim_.SetByte(8, 0);
    EXPECT_EQ(flow->GetChannelValue(1), 1000.0f);
    flow->SetChannelValue(1, 12.9f);
    // The float is truncated toward zero: 12.9 is stored as 12 and -12.9 as -12.
    EXPECT_EQ(sim_.Int(42), 12);
    flow->SetChannelValue(1, -12.9f);
    EXPECT_EQ(sim_.Int(42), -12);
    // Each call selects channel 1, reads kind byte 8, selects again, and only then touches tag 42.
    // The selection is resent before every request.
    EXPECT_EQ(logger_.Requests(), Strings({"W byte 9 1", "R byte 8", "W byte 9 1", "R int 42",       //
                                           "W byte 9 1", "R byte 8", "W byte 9 1", "W int 42 12",    //
                                           "W byte 9 1", "R byte 8", "W byte 9 1", "W int 42 -12"}));

    // Kind 1 keeps the value in real tag 10 instead.
    sim_.SetByte(8, 1);
    EXPECT_EQ(flow->GetChannelValue(0), 2.5f);
    flow->SetChannelValue(0, 7.25f);
    EXPECT_EQ(sim_.Real(10), 7.25f);

    // Kind 2 has no value; 255 reads as kind -1, which has none either.
    for (uint8_t kind : {uint8_t(2), uint8_t(255)}) {
        // 255 comes back from GetChannelKind as -1, since the byte is read as signed.
        sim_.SetByte(8, kind);
        EXPECT_EQ(flow->GetChannelKind(0), int(int8_t(kind)));
        // Clearing the log leaves only the next two calls' requests to check.
        logger_.ClearLog();
        EXPECT_EQ(flow->GetChannelValue(3), 0.0f);
        flow->SetChannelValue(3, 5.0f);
        // For these kinds both calls stop after reading the kind. No value tag is read or written,
        // and the getter returns 0.
        EXPECT_EQ(logger_.Requests(), Strings({"W byte 9 3", "R byte 8", "W byte 9 3",  //
                                               "W byte 9 3", "R byte 8", "W byte 9 3"}));
    }
}

TEST_F(FuelFlow, ChannelRequestsSelectFirst)
{
    IDeviceFuelFlow* flow = Bind();
    ASSERT_NE(flow, nullptr);
    sim_.SetInt(40, 400);
    sim_.SetInt(41, 401);
    sim_.SetInt(43, 403);
    sim_.SetInt(44, 404);
    sim_.SetInt(15, 15);
    sim_.SetReal(18, 1.8f);

    EXPECT_EQ(flow->GetChannelInt40(2), 400);
    EXPECT_EQ(flow->GetChannelInt41(2), 401);
    // The getters without a channel argument select channel 0.
    EXPECT_EQ(flow->GetInt40(), 400);
    EXPECT_EQ(flow->GetInt41(), 401);
    // 257 is 0x101, and only its low byte 1 is written as the selector.
    EXPECT_EQ(flow->GetChannelInt43(257), 403);  // the selector is the low byte
    int value = 0;
    EXPECT_TRUE(flow->GetChannelInt44(0, &value));
    EXPECT_EQ(value, 404);
    EXPECT_TRUE(flow->GetChannelInt15(0, &value));
    EXPECT_EQ(value, 15);
    float real = 0;
    EXPECT_TRUE(flow->GetChannelFloat18(0, &real));
    EXPECT_EQ(real, 1.8f);
    EXPECT_TRUE(flow->SetChannelInt15(1, -6));
    flow->SetChannelInt42(1, 77);
    flow->SetChannelFloat10(1, 0.5);
    EXPECT_EQ(flow->GetChannelInt42(1), 77);
    EXPECT_EQ(flow->GetChannelFloat10(1), 0.5);
    flow->SetChannelKind(1, 1);
    flow->ResetChannel(1);
    // SetChannelKind writes byte tag 8, and ResetChannel writes 0 to byte tag 4. Both also select
    // first.
    EXPECT_EQ(logger_.Requests(),
              Strings({"W byte 9 2", "R int 40", "W byte 9 2", "R int 41", "W byte 9 0", "R int 40", "W byte 9 0",
                       "R int 41", "W byte 9 1", "R int 43", "W byte 9 0", "R int 44", "W byte 9 0", "R int 15",
                       "W byte 9 0", "R real 18", "W byte 9 1", "W int 15 -6", "W byte 9 1", "W int 42 77",
                       "W byte 9 1", "W real 10 0.5", "W byte 9 1", "R int 42", "W byte 9 1", "R real 10",
                       "W byte 9 1", "W byte 8 1", "W byte 9 1", "W byte 4 0"}));

    // Absent tags and refused writes.
    sim_.Remove(Type::Int, 44);
    sim_.Remove(Type::Real, 18);
    value = 9;
    // On failure the output is cleared to 0, overwriting the 9 put there.
    EXPECT_FALSE(flow->GetChannelInt44(0, &value));
    EXPECT_EQ(value, 0);
    // A null output pointer is accepted; the call still reports the absent tag as false.
    EXPECT_FALSE(flow->GetChannelFloat18(0, nullptr));
    sim_.RefuseWrites(Type::Int, 15);
    // A refused write makes the setter return false.
    EXPECT_FALSE(flow->SetChannelInt15(0, 1));
}

TEST_F(FuelFlow, DeviceWideSettingsAndTheirScales)
{
    IDeviceFuelFlow* flow = Bind();
    ASSERT_NE(flow, nullptr);
    flow->SetInt50(5.0f);
    flow->SetInt51(180.0f);
    flow->SetInt52(0.5f);
    flow->SetInt46(1);
    flow->SetFloat20(3.5f);
    // Int tags 50 and 52 hold the value times 1000 (5.0 → 5000, 0.5 → 500), while tag 51 holds it
    // unscaled.
    EXPECT_EQ(sim_.Int(50), 5000);
    EXPECT_EQ(sim_.Int(51), 180);
    EXPECT_EQ(sim_.Int(52), 500);
    EXPECT_EQ(flow->GetInt50(), 5.0f);
    EXPECT_EQ(flow->GetInt51(), 180.0f);
    EXPECT_EQ(flow->GetInt52(), 0.5f);
    EXPECT_EQ(flow->GetInt46(), 1);
    EXPECT_EQ(flow->GetFloat20(), 3.5f);
    flow->SetInt50(-0.0019f);
    // -0.0019 × 1000 = -1.9, which is stored as -1: truncated, not rounded.
    EXPECT_EQ(sim_.Int(50), -1);
    flow->SetInt51(1e30f);  // beyond an integer: held at its limit
    EXPECT_EQ(sim_.Int(51), 2147483647);

    // Tag 45 is absent here, which reads as -1.
    EXPECT_EQ(flow->GetInt45(), -1);
    logger_.ClearLog();
    flow->SetInt45(0);
    flow->SetInt45(-3);
    // Neither 0 nor -3 is sent; only 8 reaches the device.
    EXPECT_EQ(logger_.RequestCount(), 0u);
    flow->SetInt45(8);
    EXPECT_EQ(flow->GetInt45(), 8);
    EXPECT_EQ(flow->GetLastStatus(), 0);
}

TEST_F(FuelFlow, FlowTableTravelsInTheChannelsPage)
{
    IDeviceFuelFlow* flow = Bind();
    ASSERT_NE(flow, nullptr);
    FlowTable table;
    // Three arrays of 61 two-byte values each, filled with distinct patterns so a misplaced array
    // would show.
    for (int i = 0; i < 61; ++i) {
        table.tableDRT20[i] = int16_t(i);
        table.tableDRT35[i] = int16_t(-i);
        table.tableDRT50[i] = int16_t(i * 100);
    }
    EXPECT_TRUE(flow->SetFlowTable(4, table));
    Bytes page = sim_.Get(Type::Page512, kFlowTablePage);
    ASSERT_EQ(page.size(), 512u);
    // The table is stored as its raw memory image at the start of the 512-byte page.
    EXPECT_EQ(memcmp(page.data(), &table, sizeof table), 0);
    // The table takes 3 × 61 × 2 = 366 bytes, and the remaining 146 bytes of the page are zeros.
    EXPECT_EQ(Bytes(page.begin() + 366, page.end()), Bytes(146, 0));

    FlowTable read;
    // The 0x55 fill exposes any field that the read leaves untouched.
    memset(&read, 0x55, sizeof read);
    EXPECT_TRUE(flow->GetFlowTable(4, read));
    EXPECT_EQ(memcmp(&read, &table, sizeof table), 0);
    // Channel 4 is selected before both the page write and the page read.
    EXPECT_EQ(logger_.Requests(),
              Strings({"W byte 9 4", "W page512 83886080", "W byte 9 4", "R page512 83886080"}));

    Unplug();
    memset(&read, 0x55, sizeof read);
    EXPECT_FALSE(flow->GetFlowTable(4, read));
    FlowTable zeros;
    memset(&zeros, 0, sizeof zeros);
    // A failed read clears the whole table instead of leaving the 0x55 fill.
    EXPECT_EQ(memcmp(&read, &zeros, sizeof zeros), 0);
}

TEST_F(FuelFlow, ReservedSlotsAskNothing)
{
    IDeviceFuelFlow* flow = Bind();
    ASSERT_NE(flow, nullptr);
    Unplug();
    int value = 7;
    EXPECT_FALSE(flow->SetChannelReserved(0, 1));
    EXPECT_FALSE(flow->GetChannelReserved(0, &value));
    // The getter clears its output even though it fails.
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(flow->GetChannelReserved(0, nullptr));
    // No request was logged at all, so the reserved slots never reach the line.
    EXPECT_EQ(logger_.RequestCount(), 0u);
}

TEST_F(FuelFlow, AnUnreachableDeviceGivesTheFailureValues)
{
    IDeviceFuelFlow* flow = Bind();
    ASSERT_NE(flow, nullptr);
    Unplug();
    EXPECT_EQ(flow->GetInt45(), -1);
    // Failing channel kind reads give 0, not the -1 that byte 255 gives.
    EXPECT_EQ(flow->GetChannelKind(0), 0);
    EXPECT_EQ(flow->GetInt50(), 0.0f);
    int value = 3;
    EXPECT_FALSE(flow->GetChannelInt15(0, &value));
    EXPECT_EQ(value, 0);
    // After the failures the last status is 5.
    EXPECT_EQ(flow->GetLastStatus(), 5);
}

}  // namespace
}  // namespace DeviceTests
