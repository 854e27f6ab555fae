/*
 * Tests InitializeDevice on a simulated device at address 8. The features found by the probe
 * decide which defaults are written, and in what order. Every device, even one with no features,
 * ends with command 5, written as byte 4 set to 5. Create clears the log after the probe, so each
 * test compares only the requests made by initialization.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "common/TimeWord.h"
#include "tests/devices/LineFixture.h"

namespace DeviceTests {
namespace {

using Sim::Type;
using Strings = std::vector<std::string>;

const uint32_t kAddress = 8;

// The requests that set one fuel-flow channel: reset, kind 0, then the value
// in the form of the kind read back.
Strings FlowChannel(int channel, const char* valueWrite)
{
    // Each step on a channel is preceded by selecting that channel in byte 9. The selection is
    // written four times per channel.
    std::string select = "W byte 9 " + std::to_string(channel);
    // The kind is read back after writing 0, and the value is written in the form of the kind that
    // was read. A device that keeps kind 1 therefore gets a real value in tag 10 instead of an int
    // in tag 42.
    return {select, "W byte 4 0", select, "W byte 8 0", select, "R byte 8", select, valueWrite};
}

class Initialization : public LineTest {
protected:
    Initialization() : sim_(AddDevice(kAddress)), stream_(OpenStream()) {}

    InterfacePtr<IDevice> Create()
    {
        // The log is cleared after creation so that the type read and probe requests drop out of
        // later comparisons.
        InterfacePtr<IDevice> device(Linkora::DeviceFactory::CreateInstance(kAddress, stream_));
        EXPECT_NE(device.Get(), nullptr);
        logger_.ClearLog();
        return device;
    }

    Sim::Device& sim_;
    InterfacePtr<IDataStream> stream_;
};

TEST_F(Initialization, WritesEveryFeaturesDefaultsInOrder)
{
    sim_.SetInt(1, 0);      // journal
    sim_.SetInt(90, 0);     // fuel level
    sim_.SetInt(40, 0);     // fuel flow, no channel count: 2 channels
    sim_.SetInt(9, 0);      // clock
    sim_.SetReal(12, 0.0f);  // current values
    InterfacePtr<IDevice> device = Create();
    ASSERT_NE(device.Get(), nullptr);

    time_t before = time(nullptr);
    EXPECT_TRUE(device->InitializeDevice());
    time_t after = time(nullptr);

    Strings expected = {"R int 11", "W byte 4 1", "W bit 10 1", "W bit 0 0", "W int 46 1", "R int 278"};
    // Int tag 278 is absent here, so both channels run, each keeping kind 0 and taking the int
    // value 1000.
    for (int channel = 0; channel < 2; ++channel) {
        Strings one = FlowChannel(channel, "W int 42 1000");
        expected.insert(expected.end(), one.begin(), one.end());
    }
    // The clock write uses the word that was actually stored, because its value depends on the
    // moment the test runs.
    Strings tail = {"W int 51 180", "W int 52 500", "W int 50 5000", "W int 9 " + std::to_string(sim_.Int(9)),
                    "W real 12 1", "W real 13 1", "W real 14 1", "W byte 4 5"};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(logger_.Requests(), expected);

    // The clock got the computer's local time.
    CommonData::DateTime set = CommonData::UnpackTimeWord(uint32_t(sim_.Int(9)));
    struct tm local {};
    local.tm_year = set.year - 1900;
    local.tm_mon = set.month - 1;
    local.tm_mday = set.day;
    local.tm_hour = set.hour;
    local.tm_min = set.minute;
    local.tm_sec = set.second;
    // −1 lets mktime decide whether daylight saving applies. The word carries no such flag.
    local.tm_isdst = -1;
    time_t written = mktime(&local);
    // One second of slack on each side allows for the whole-second resolution of time() and of the
    // packed word.
    EXPECT_GE(written, before - 1);
    EXPECT_LE(written, after + 1);
}

TEST_F(Initialization, FuelFlowChannelsFollowTheDevicesCountAndKind)
{
    sim_.SetInt(40, 0);
    // Tag 278 gives one channel, so only channel 0 is set.
    sim_.SetInt(278, 1);
    // The channel kind cannot be changed on this device and stays 1 (real).
    sim_.SetByte(8, 1);
    sim_.RefuseWrites(Type::Byte, 8);
    InterfacePtr<IDevice> device = Create();
    EXPECT_TRUE(device->InitializeDevice());
    Strings expected = {"W int 46 1", "R int 278"};
    Strings one = FlowChannel(0, "W real 10 1000");
    expected.insert(expected.end(), one.begin(), one.end());
    Strings tail = {"W int 51 180", "W int 52 500", "W int 50 5000", "W byte 4 5"};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(logger_.Requests(), expected);
}

TEST_F(Initialization, AnAbsurdChannelCountIsBoundedBySelector)
{
    sim_.SetInt(40, 0);
    // The selector byte can only hold 0 to 255, so 256 channels run. Each writes the value once
    // and selects its channel four times, so the selection of 255 appears 4 times.
    sim_.SetInt(278, 1000000);
    InterfacePtr<IDevice> device = Create();
    EXPECT_TRUE(device->InitializeDevice());
    Strings requests = logger_.Requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "W int 42 1000"), 256);
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "W byte 9 255"), 4);
}

TEST_F(Initialization, ADeviceWithoutFeaturesGetsCommandFiveOnly)
{
    // No feature tags are seeded, so initialization has nothing to do but send command 5.
    InterfacePtr<IDevice> device = Create();
    EXPECT_TRUE(device->InitializeDevice());
    EXPECT_EQ(logger_.Requests(), Strings({"W byte 4 5"}));
}

}  // namespace
}  // namespace DeviceTests
