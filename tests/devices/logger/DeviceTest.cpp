/*
 * Tests DeviceFactory and the IDevice it returns, against simulated devices. Creation reads the
 * type from int tag 0 and, for a nonzero type, probes a fixed list of capability tags. Each tag
 * present turns on one option bit, and GetOption then hands out a new feature object for that
 * single bit. Devices are kept per address and shared: creating again on the same address returns
 * the same object, rebound to the newer stream, without a new probe. The last release forgets the
 * device. Other tests map the basic operations to their tags and cover absent, refused, silent and
 * concurrent cases.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "devices/IDeviceArchiver.h"
#include "devices/IDeviceClock.h"
#include "devices/IDeviceCurrent.h"
#include "devices/IDeviceDataFlash.h"
#include "devices/IDeviceFuelFlow.h"
#include "devices/IDeviceFuelLevel.h"
#include "devices/IDeviceGPRS.h"
#include "devices/IDeviceGPS.h"
#include "devices/IDeviceJournal.h"
#include "devices/IDeviceRefueller.h"
#include "devices/IDeviceTOLVANE.h"
#include "devices/IModBusScanner.h"
#include "tests/devices/LineFixture.h"

namespace DeviceTests {
namespace {

using Linkora::DeviceFactory;
using Linkora::IDeviceOption;
using Sim::Type;
using Strings = std::vector<std::string>;

const uint32_t kAddress = 4711;

// The capability probe's requests after the factory's type read, in order.
const Strings kProbeRequests = {
    "R int 2",  "R int 1", "R int 40", "R int 90", "R int 256", "R real 12", "R int 9",
    "R byte 19", "R int 0", "R int 6", "R int 80", "R int 71",
};

// Creation always asks int tag 0, the device type, before the probe starts.
Strings WithTypeRead(const Strings& probe)
{
    Strings requests = {"R int 0"};
    requests.insert(requests.end(), probe.begin(), probe.end());
    return requests;
}

class Devices : public LineTest {
protected:
    Devices() : stream_(OpenStream()) { EXPECT_NE(stream_.Get(), nullptr); }

    IDevice* Create(uint32_t address = kAddress) { return DeviceFactory::CreateInstance(address, stream_); }

    InterfacePtr<IDataStream> stream_;
};

// One tag whose presence alone must turn on exactly one option.
struct CapabilityCase {
    Type type;
    uint32_t tag;
    unsigned option;
};

TEST_F(Devices, ProbeFindsEachFeatureByItsTag)
{
    const CapabilityCase cases[] = {
        {Type::Int, 2, Linkora::optDataflash},  {Type::Int, 1, Linkora::optJournal},
        {Type::Int, 40, Linkora::optFlowmeter}, {Type::Int, 90, Linkora::optLevelmeter},
        {Type::Int, 256, Linkora::optTolvane},  {Type::Real, 12, Linkora::optCurrent},
        {Type::Int, 9, Linkora::optClock},      {Type::Byte, 19, Linkora::optModBusScanner},
        {Type::Int, 6, Linkora::optGPS},        {Type::Int, 80, Linkora::optGPRS},
        {Type::Int, 71, Linkora::optArchiver},
    };
    uint32_t address = 100;
    for (const CapabilityCase& capability : cases) {
        SCOPED_TRACE(capability.option);
        // Each case uses a fresh address, so the registry cannot hand back an earlier device and
        // every case is probed.
        Sim::Device& device = AddDevice(++address);
        // Four zero bytes are enough: the probe checks presence, not value.
        device.Set(capability.type, capability.tag, {0, 0, 0, 0});
        logger_.ClearLog();
        InterfacePtr<IDevice> created(Create(address));
        ASSERT_NE(created.Get(), nullptr);
        // The probe asks every tag even after one is found, so each case sees the whole list.
        EXPECT_EQ(logger_.Requests(), WithTypeRead(kProbeRequests));
        // All 16 low bits are checked, so a tag that set a second bit would fail here.
        for (unsigned bit = 1; bit != 0x10000; bit <<= 1)
            EXPECT_EQ(created->IsSupported(bit), bit == capability.option) << bit;
    }
}

TEST_F(Devices, TypeSixIsARefueller)
{
    // Type 6 brings the refueller option from the type read alone. Int tag 2 adds data flash.
    AddDevice(kAddress, 6).SetInt(2, 0);
    InterfacePtr<IDevice> device(Create());
    ASSERT_NE(device.Get(), nullptr);
    EXPECT_TRUE(device->IsSupported(Linkora::optRefueller));
    // The mask passes even though journal alone does not, so one supported bit is enough for
    // IsSupported.
    EXPECT_TRUE(device->IsSupported(Linkora::optDataflash | Linkora::optJournal));
    EXPECT_FALSE(device->IsSupported(Linkora::optJournal));
    EXPECT_FALSE(device->IsSupported(0x10));
    EXPECT_EQ(device->GetDeviceType(), 6);
}

// Whether `option` is the feature interface `Feature`.
template <class Feature>
bool Is(IDeviceOption* option)
{
    return dynamic_cast<Feature*>(option) != nullptr;
}

TEST_F(Devices, OptionsAreHandedOutOneBitAtATime)
{
    // Every capability tag is seeded so that each option in the table below exists.
    Sim::Device& sim = AddDevice(kAddress, 6);  // a refueller
    sim.SetDataFlash(512, Sim::Bytes(2048));
    for (uint32_t tag : {1, 9, 40, 90, 256, 6, 80, 71})
        sim.SetInt(tag, 0);
    sim.SetReal(12, 0.0f);
    sim.SetByte(19, 0);
    InterfacePtr<IDevice> device(Create());
    ASSERT_NE(device.Get(), nullptr);

    // GetOption takes exactly one bit. A two-bit mask gives null even though both bits are
    // supported.
    EXPECT_EQ(device->GetOption(Linkora::optDataflash | Linkora::optJournal), nullptr);
    InterfacePtr<IDeviceOption> first(device->GetOption(Linkora::optDataflash));
    InterfacePtr<IDeviceOption> second(device->GetOption(Linkora::optDataflash));
    ASSERT_NE(first.Get(), nullptr);
    // Each GetOption call builds a new feature object, so two calls for the same bit give
    // different pointers.
    EXPECT_NE(first.Get(), second.Get());

    const struct {
        unsigned option;
        bool (*is)(IDeviceOption*);
    } features[] = {
        {Linkora::optDataflash, Is<Linkora::IDeviceDataFlash>}, {Linkora::optJournal, Is<Linkora::IDeviceJournal>},
        {Linkora::optFlowmeter, Is<Linkora::IDeviceFuelFlow>},  {Linkora::optLevelmeter, Is<Linkora::IDeviceFuelLevel>},
        {Linkora::optTolvane, Is<Linkora::IDeviceTOLVANE>},     {Linkora::optCurrent, Is<Linkora::IDeviceCurrent>},
        {Linkora::optClock, Is<Linkora::IDeviceClock>},         {Linkora::optRefueller, Is<Linkora::IDeviceRefueller>},
        {Linkora::optGPS, Is<Linkora::IDeviceGPS>},             {Linkora::optArchiver, Is<Linkora::IDeviceArchiver>},
        {Linkora::optGPRS, Is<Linkora::IDeviceGPRS>},           {Linkora::optModBusScanner, Is<Linkora::IModBusScanner>},
    };
    for (const auto& feature : features) {
        InterfacePtr<IDeviceOption> option(device->GetOption(feature.option));
        EXPECT_TRUE(feature.is(option.Get())) << feature.option;
    }

    // Zero names no option and gives null.
    EXPECT_EQ(device->GetOption(0), nullptr);
}

TEST_F(Devices, UnsupportedOptionsGiveNull)
{
    // Only the clock tag is seeded, so every other option asked here is absent.
    AddDevice(kAddress).SetInt(9, 0);
    InterfacePtr<IDevice> device(Create());
    ASSERT_NE(device.Get(), nullptr);
    for (unsigned option : {Linkora::optGPS, Linkora::optCurrent, Linkora::optLevelmeter, Linkora::optTolvane,
                            Linkora::optRefueller, Linkora::optGPRS, Linkora::optArchiver})
        EXPECT_EQ(device->GetOption(option), nullptr) << option;
}

TEST_F(Devices, NoTypeNoDevice)
{
    AddDevice(1, 0);
    AddDevice(2).Remove(Type::Int, 0);
    // Address 1 reports type 0, and address 2 has no type tag. Each fails after the type read
    // alone, so two requests are logged in all.
    EXPECT_EQ(Create(1), nullptr);
    EXPECT_EQ(Create(2), nullptr);
    EXPECT_EQ(logger_.RequestCount(), 2u) << Log();
    // Nobody at the address: the default 51 attempts.
    UseShortTimeouts();
    logger_.ClearLog();
    EXPECT_EQ(Create(3), nullptr);
    ExpectAttemptsSeen(51, Attempts::SomeMayBeDropped);
    EXPECT_FLOAT_EQ(stream_->GetCommQuality(), 300.0f / 53.0f) << "samples of 1, 1 and 51 attempts";
    // A null stream gives no device.
    EXPECT_EQ(DeviceFactory::CreateInstance(kAddress, nullptr), nullptr);
}

// A capability tag that could not be asked for is not taken as absent: the
// device, probed only once, would lack that feature for its whole life. It
// is not kept, and the next request asks again.
TEST_F(Devices, ACapabilityThatCannotBeAskedForMakesNoDevice)
{
    AddDevice(kAddress).SetInt(90, 0);  // fuel level
    logger_.InjectForTag(90, Sim::Fault::BadChecksum);
    // One fault on tag 90 fails the whole creation.
    EXPECT_EQ(Create(), nullptr) << Log();

    logger_.ClearFaults();
    InterfacePtr<IDevice> device(Create());
    ASSERT_NE(device.Get(), nullptr);
    EXPECT_TRUE(device->IsSupported(Linkora::optLevelmeter));

    // Probed again on a failing line, a device keeps the features it has.
    logger_.InjectForTag(90, Sim::Fault::BadChecksum);
    // When the probe runs again and the tag cannot be asked, the level meter found earlier stays
    // on.
    device->DetectCapabilities();
    EXPECT_TRUE(device->IsSupported(Linkora::optLevelmeter));
}

TEST_F(Devices, OneDevicePerAddressReboundToTheLatestStream)
{
    AddDevice(kAddress).SetInt(9, 0);
    AddDevice(kAddress + 1);
    InterfacePtr<IDevice> device(Create());
    ASSERT_NE(device.Get(), nullptr);
    InterfacePtr<IDeviceOption> option(device->GetOption(Linkora::optClock));
    auto* clock = dynamic_cast<Linkora::IDeviceClock*>(option.Get());
    ASSERT_NE(clock, nullptr);

    InterfacePtr<IDevice> other(Create(kAddress + 1));
    EXPECT_NE(other.Get(), device.Get());

    Sim::Logger second;
    second.LinkAs(Common::GetPortsFolder(), "SIM2");
    second.AddDevice(kAddress).SetInt(9, 0x12345);
    InterfacePtr<IDataStream> stream2(OpenStream("SIM2"));
    ASSERT_NE(stream2.Get(), nullptr);

    logger_.ClearLog();
    InterfacePtr<IDevice> again(DeviceFactory::CreateInstance(kAddress, stream2));
    // Same address, so the same object comes back, with no probe on the new line.
    EXPECT_EQ(again.Get(), device.Get());
    EXPECT_EQ(device->GetStream(), stream2.Get());
    // No probe on a hit; the feature follows its device to the new line.
    EXPECT_EQ(second.RequestCount(), 0u);
    CommonData::DateTime time;
    clock->GetTime(&time);
    EXPECT_EQ(second.Requests(), Strings({"R int 9"}));
    EXPECT_EQ(logger_.RequestCount(), 0u);
    // The clock now reads from the second line, where 0x12345 holds the seconds in its low six
    // bits: 0x45 & 0x3F = 5.
    EXPECT_EQ(time.second, 0x05);
    // The device is held by its feature too: one reference each.
    EXPECT_EQ(dynamic_cast<Common::RefImpl*>(device.Get())->RefCount(), 3);
}

TEST_F(Devices, TheLastReleaseForgetsTheDevice)
{
    AddDevice(kAddress);
    InterfacePtr<IDevice> device(Create());
    ASSERT_NE(device.Get(), nullptr);
    // Dropping the only reference removes the device from the registry, so the next Create probes
    // it from scratch.
    device = nullptr;
    logger_.ClearLog();
    device = Create();
    ASSERT_NE(device.Get(), nullptr);
    EXPECT_EQ(logger_.Requests(), WithTypeRead(kProbeRequests));
}

TEST_F(Devices, OperationsReadAndWriteTheirTags)
{
    // Bytes 0 to 3 are the info bytes, bit 4 the battery, and type 17 is read from int tag 0.
    Sim::Device& sim = AddDevice(kAddress, 17);
    for (uint8_t i = 0; i < 4; ++i)
        sim.SetByte(i, uint8_t(0xA0 + i));
    sim.SetBit(4, false);
    Sim::Bytes page16(16, 0x16), pageA(1024, 0xA1), page512(512, 0x51), pageB(1024, 0xB1);
    sim.Set(Type::Page16, 1, page16);
    sim.Set(Type::Page1024, 0x2800002, pageA);
    sim.Set(Type::Page512, 0x5000003, page512);
    sim.Set(Type::Page1024, 0x2800000, pageB);
    InterfacePtr<IDevice> device(Create());
    ASSERT_NE(device.Get(), nullptr);
    logger_.ClearLog();

    EXPECT_EQ(device->GetAddress(), kAddress);
    EXPECT_EQ(device->GetModBusAddress(), 0u);
    // GetAddress, GetModBusAddress and ReservedOperation send no request: the log below starts
    // with "R byte 0".
    EXPECT_FALSE(device->ReservedOperation(1));
    EXPECT_EQ(device->GetInfoByte0(), 0xA0);
    EXPECT_EQ(device->GetInfoByte1(), 0xA1);
    EXPECT_EQ(device->GetInfoByte2(), 0xA2);
    EXPECT_EQ(device->GetInfoByte3(), 0xA3);
    EXPECT_EQ(device->GetDeviceType(), 17);
    EXPECT_FALSE(device->GetBatteryState());
    uint8_t buffer[1024];
    EXPECT_TRUE(device->ReadDevicePage16(buffer));
    EXPECT_EQ(Sim::Bytes(buffer, buffer + 16), page16);
    EXPECT_TRUE(device->ReadDevicePage1024A(buffer));
    EXPECT_EQ(Sim::Bytes(buffer, buffer + 1024), pageA);
    EXPECT_TRUE(device->ReadDevicePage512(buffer));
    EXPECT_EQ(Sim::Bytes(buffer, buffer + 512), page512);
    EXPECT_TRUE(device->ReadDevicePage1024B(buffer));
    EXPECT_EQ(Sim::Bytes(buffer, buffer + 1024), pageB);
    std::fill(buffer, buffer + 512, 0x33);
    EXPECT_TRUE(device->WriteDevicePage512(buffer));
    EXPECT_EQ(sim.Get(Type::Page512, 0x5000003), Sim::Bytes(512, 0x33));
    EXPECT_TRUE(device->SendCommand4());
    EXPECT_TRUE(device->SendCommand5());
    // The page tags appear in decimal: 0x2800002 is logged as 41943042.
    EXPECT_EQ(logger_.Requests(),
              Strings({"R byte 0", "R byte 1", "R byte 2", "R byte 3", "R int 0", "R bit 4", "R page16 1",
                       "R page1024 41943042", "R page512 83886083", "R page1024 41943040", "W page512 83886083",
                       "W byte 4 4", "W byte 4 5"}));

    // Absent: the battery counts as good, pages as unread.
    sim.Remove(Type::Bit, 4);
    sim.Remove(Type::Page16, 1);
    // An absent battery bit counts as a good battery, while an absent page makes the read fail.
    EXPECT_TRUE(device->GetBatteryState());
    EXPECT_FALSE(device->ReadDevicePage16(buffer));
    sim.RefuseWrites(Type::Byte, 4);
    EXPECT_FALSE(device->SendCommand5());
    // A refused write makes SendCommand5 false but leaves the line status at 0.
    EXPECT_EQ(device->GetLastStatus(), 0);
}

TEST_F(Devices, ASilentDeviceGivesFixedValues)
{
    AddDevice(kAddress);
    InterfacePtr<IDevice> device(Create());
    ASSERT_NE(device.Get(), nullptr);
    UseShortTimeouts();
    // With the line silent for good, the info byte reads 0, the status becomes 5, the battery
    // counts as good and the command fails.
    logger_.Inject(Sim::Fault::Silence, Sim::Logger::kForever);
    EXPECT_EQ(device->GetInfoByte2(), 0);
    EXPECT_EQ(device->GetLastStatus(), 5);
    EXPECT_TRUE(device->GetBatteryState());
    EXPECT_FALSE(device->SendCommand4());
}

TEST_F(Devices, DevicesOnOneLineAnswerAtTheirOwnAddresses)
{
    AddDevice(1, 11);
    AddDevice(2, 22);
    InterfacePtr<IDevice> first(Create(1));
    InterfacePtr<IDevice> second(Create(2));
    ASSERT_NE(first.Get(), nullptr);
    ASSERT_NE(second.Get(), nullptr);
    EXPECT_EQ(first->GetDeviceType(), 11);
    EXPECT_EQ(second->GetDeviceType(), 22);
}

// Devices created, used and released on several threads at once.
TEST_F(Devices, RegistryHoldsUnderConcurrentUse)
{
    AddDevice(1, 11);
    AddDevice(2, 22);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Four threads split between addresses 1 and 2 create, check and release a device 30 times
        // each. The type must equal 11 times the address.
        threads.emplace_back([&, t] {
            uint32_t address = uint32_t(1 + t % 2);
            for (int i = 0; i < 30; ++i) {
                InterfacePtr<IDevice> device(Create(address));
                if (!device || device->GetAddress() != address || device->GetDeviceType() != int(address * 11))
                    ++failures;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    InterfacePtr<IDevice> device(Create(1));
    ASSERT_NE(device.Get(), nullptr);
    // With every thread's reference released, one count left means no reference leaked in the
    // registry.
    EXPECT_EQ(dynamic_cast<Common::RefImpl*>(device.Get())->RefCount(), 1);
}

}  // namespace
}  // namespace DeviceTests
