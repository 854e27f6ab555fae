// Modbus devices and their features against a libmodbus RTU slave: the
// registers each operation reads and writes, the factory's registry, the
// command sequence, and the stream's Modbus probe.

#include "devices/DeviceFactory.h"
#include "devices/IModBusDeviceFuelFlow.h"
#include "devices/IModBusDeviceMarkers.h"
#include "devices/IModBusDeviceTachometer.h"
#include "devices/ModbusStatus.h"
#include "tests/devices/modbus/ModbusFixture.h"

namespace ModbusTests {
namespace {

using namespace Linkora;

// Each test starts with a unit at address 1 whose input register 1 holds 0x1234, a positive value,
// so Create finds a device unless the test changes that register first.
class MBDeviceTest : public ModbusLineTest {
protected:
    MBDeviceTest() { slave_.Map().SetInput(1, 0x1234); }

    IDevice* Create(unsigned address = 1)
    {
        // Keeping the result in device_ keeps the device alive for as long as the test uses the
        // raw pointer returned.
        device_ = DeviceFactory::CreateModBusInstance(address, stream_);
        return device_.Get();
    }

    template <class Feature>
    Feature* Take(unsigned option)
    {
        // option_ keeps the feature alive, and clearing the log leaves only the feature's own
        // exchanges to be counted. The dynamic_cast gives nullptr when the option is absent or is
        // not that feature.
        option_ = device_ ? device_->GetOption(option) : nullptr;
        slave_.Log().Clear();
        return dynamic_cast<Feature*>(option_.Get());
    }

    // A unit that runs command 5: its command register is back to 0 once 2
    // is in.
    void RunCommands()
    {
        // Only the value 2 resets the register; any other value written stays, so the 1 written
        // afterwards for command 4 can still be read back.
        slave_.Map().OnHoldingWrite(1000, [](Peers::RegisterMap& map, uint16_t value) {
            if (value == 2)
                map.SetHolding(1000, 0);
        });
    }

    InterfacePtr<IDevice> device_;
    InterfacePtr<IDeviceOption> option_;
};

TEST_F(MBDeviceTest, DeviceOperationsReadTheirRegisters)
{
    // Input 0 at 0xFFFE reads as the signed type -2, and inputs 1 and 2 split into info bytes high
    // byte first: 0x1234 gives 0x12 then 0x34. The pair at inputs 3 and 4 gives the address 4242.
    slave_.Map().SetInput(0, 0xFFFE);
    slave_.Map().SetInput(2, 0xABCD);
    slave_.Map().SetInputPair(3, 4242);
    IDevice* device = Create();
    ASSERT_NE(device, nullptr) << slave_.Log().Text();
    EXPECT_EQ(device->GetDeviceType(), -2);
    EXPECT_EQ(device->GetInfoByte0(), 0x12);
    EXPECT_EQ(device->GetInfoByte1(), 0x34);
    EXPECT_EQ(device->GetInfoByte2(), 0xAB);
    EXPECT_EQ(device->GetInfoByte3(), 0xCD);
    EXPECT_EQ(device->GetAddress(), 4242u);
    EXPECT_EQ(device->GetModBusAddress(), 1u);

    // The battery state and the page read fail and leave the page as it was. After the next
    // successful type read the last status is back to 0, so the status follows the latest call.
    EXPECT_FALSE(device->GetBatteryState());
    EXPECT_EQ(device->GetLastStatus(), -1000);
    uint8_t page[16] = {0x55};
    EXPECT_FALSE(device->ReadDevicePage16(page));
    EXPECT_EQ(page[0], 0x55);
    EXPECT_FALSE(device->InitializeDevice());
    EXPECT_EQ(device->GetDeviceType(), -2);
    EXPECT_EQ(device->GetLastStatus(), 0);

    // A reply with a bad CRC makes the type read give 0 rather than -2, and the status records
    // modbusBadFrame.
    slave_.Inject(Peers::RtuFault::BadCrc);
    EXPECT_EQ(device->GetDeviceType(), 0);
    EXPECT_EQ(device->GetLastStatus(), modbusBadFrame);
}

TEST_F(MBDeviceTest, RegistryKeepsOneDevicePerFullAddress)
{
    IDevice* first = Create(1);
    ASSERT_NE(first, nullptr);
    // 257 has the same low byte as 1, yet it gets its own device, so the registry keys on the
    // whole address.
    InterfacePtr<IDevice> other(DeviceFactory::CreateModBusInstance(257, stream_));
    ASSERT_NE(other.Get(), nullptr);
    EXPECT_NE(other.Get(), first);
    EXPECT_EQ(other->GetModBusAddress(), 257u);
    InterfacePtr<IDevice> again(DeviceFactory::CreateModBusInstance(1, stream_));
    EXPECT_EQ(again.Get(), first);
    // A null stream gives no device, even for an address that is already registered.
    EXPECT_EQ(DeviceFactory::CreateModBusInstance(1, nullptr), nullptr);

    // Unit 2 does not answer: one reply wait, and the line waits for quiet
    // only before the next request.
    LineWaits::Reset();
    EXPECT_EQ(DeviceFactory::CreateModBusInstance(2, stream_), nullptr);
    EXPECT_EQ(LineWaits::replies, 1);
    EXPECT_EQ(LineWaits::quiets, 0);
}

TEST_F(MBDeviceTest, PresenceNeedsAPositiveRegister)
{
    // 0x8000 and 0xFFFF are negative as signed words; 32767 is the largest positive word and is
    // enough for presence.
    const uint16_t absent[] = {0, 0x8000, 0xFFFF};
    for (uint16_t value : absent) {
        slave_.Map().SetInput(1, value);
        EXPECT_EQ(Create(), nullptr) << value;
    }
    slave_.Map().SetInput(1, 32767);
    EXPECT_NE(Create(), nullptr);
}

TEST_F(MBDeviceTest, CapabilitiesGiveTheirFeatures)
{
    IDevice* device = Create();
    ASSERT_NE(device, nullptr);
    // The mask itself is supported while its complement is not, and GetOption on the mask gives
    // nothing; only the four named options give a feature, and optClock gives none.
    EXPECT_TRUE(device->IsSupported(0xE04));
    EXPECT_FALSE(device->IsSupported(~0xE04u));
    EXPECT_EQ(device->GetOption(0xE04), nullptr);
    EXPECT_NE(Take<IModBusDeviceTachometer>(optTachometer), nullptr);
    EXPECT_NE(Take<IModBusDeviceFuelFlow>(optFlowmeter), nullptr);
    EXPECT_NE(Take<IModBusDeviceCloggedPipeline>(optCloggedPipeline), nullptr);
    EXPECT_NE(Take<IModBusDeviceGrainLevel>(optGrainLevel), nullptr);
    EXPECT_EQ(device->GetOption(optClock), nullptr);
}

TEST_F(MBDeviceTest, CommandFiveWaitsForTheCommandRegister)
{
    IDevice* device = Create();
    ASSERT_NE(device, nullptr);
    RunCommands();
    slave_.Log().Clear();
    // With the slave's hook in place the log holds four exchanges: the first reading, the write of
    // 2, a reading that finds 0, and the write of 1 for command 4.
    EXPECT_TRUE(device->SendCommand5()) << slave_.Log().Text();
    EXPECT_EQ(slave_.Map().Holding(1000), 1) << "command 4 follows";
    EXPECT_EQ(slave_.Log().Exchanges().size(), 4u) << slave_.Log().Text();

    // A unit that never runs it: ten readings, the write, ten readings.
    slave_.Map().OnHoldingWrite(1000, nullptr);
    // The register starts idle at 0, and without the hook the written 2 is never cleared, so every
    // later reading finds it still set.
    slave_.Map().SetHolding(1000, 0);
    slave_.Log().Clear();
    EXPECT_FALSE(device->SendCommand5());
    EXPECT_EQ(slave_.Map().Holding(1000), 2);
    EXPECT_EQ(slave_.Log().Exchanges().size(), 12u) << slave_.Log().Text();
}

TEST_F(MBDeviceTest, SilentCommandRegisterIsNotDone)
{
    IDevice* device = Create();
    ASSERT_NE(device, nullptr);
    // Once command 5 is in, the unit goes silent: short waits from then on.
    slave_.Map().OnHoldingWrite(1000, [](Peers::RegisterMap& map, uint16_t value) {
        if (value == 2) {
            map.SetHolding(1000, 0);
            // Shortening the reply wait to 50 ms keeps the ten silent readings quick. The
            // fixture's destructor restores the line waits afterwards.
            Linkora::ModBusLowLevelFactory::SetWaits(50, 1, 1);
        }
    });
    // The slave answers the next two exchanges normally, then stays silent for ten.
    slave_.Inject(Peers::RtuFault::None, 2);  // the first reading and the write pass
    slave_.Inject(Peers::RtuFault::Silence, 10);
    EXPECT_FALSE(device->SendCommand5()) << slave_.Log().Text();
    // The register still holds the 0 set by the hook: after readings that failed, no 1 for command
    // 4 is written.
    EXPECT_EQ(slave_.Map().Holding(1000), 0) << "no command 4 after readings that failed";
}

TEST_F(MBDeviceTest, FuelFlowChannelRegisters)
{
    ASSERT_NE(Create(), nullptr);
    auto* flow = Take<IModBusDeviceFuelFlow>(optFlowmeter);
    ASSERT_NE(flow, nullptr);
    // The channel count comes without any exchange on the line.
    EXPECT_EQ(flow->GetChannelCount(), 2);
    EXPECT_EQ(slave_.Log().Exchanges().size(), 0u);

    slave_.Map().SetInputPair(49, 77);
    EXPECT_EQ(flow->GetChannelValue1(5), 77);
    // The request asks function 4 for two input registers at 0x31 = 49, even though the channel
    // passed is 5.
    EXPECT_EQ(LastSent().substr(0, 17), "01 04 00 31 00 02");
    slave_.Map().SetInputPair(51, 88);
    int value = -1;
    EXPECT_TRUE(flow->GetChannelValue2(1, &value));
    EXPECT_EQ(value, 88);
    slave_.Inject(Peers::RtuFault::BadCrc);
    // When the reply fails, the call returns false and still zeroes the output.
    EXPECT_FALSE(flow->GetChannelValue2(1, &value));
    EXPECT_EQ(value, 0);

    EXPECT_TRUE(flow->SetChannelInt(1, -5));
    // -5 is stored as the 16-bit two's complement 0xFFFB in register 1404.
    EXPECT_EQ(slave_.Map().Holding(1404), 0xFFFB);
    EXPECT_TRUE(flow->GetChannelInt(1, &value));
    EXPECT_EQ(value, -5);
    slave_.Inject(Peers::RtuFault::Cut);
    EXPECT_FALSE(flow->GetChannelInt(1, &value));
    EXPECT_EQ(value, 0);

    flow->SetChannelFloat(0, 2.5f);
    EXPECT_EQ(flow->GetChannelFloat(0), 2.5f);
    // 2.5f is 0x40200000; its high word lands in 1103, so the low word goes first at 1102.
    EXPECT_EQ(slave_.Map().Holding(1103), 0x4020);
    slave_.Map().SetInputPair(57, 9);
    EXPECT_EQ(flow->GetDeviceValue2(), 9);
}

TEST_F(MBDeviceTest, FuelFlowModeAndFlags)
{
    ASSERT_NE(Create(), nullptr);
    auto* flow = Take<IModBusDeviceFuelFlow>(optFlowmeter);
    ASSERT_NE(flow, nullptr);
    // Setting channel 1 to mode 3 writes 1400 and clears 0x0010 from 0x0011, leaving 0x0001.
    // GetChannelMode(7) then reads the 3 stored for channel 1.
    slave_.Map().SetHolding(1004, 0x0011);
    flow->SetChannelMode(1, 3);
    EXPECT_EQ(slave_.Map().Holding(1400), 3);
    EXPECT_EQ(slave_.Map().Holding(1004), 0x0001);
    EXPECT_EQ(flow->GetChannelMode(7), 3);

    // Setting channel 0 to mode 2 writes 1100 and adds 0x0001 to the 0x0010 already present.
    slave_.Map().SetHolding(1004, 0x0010);
    flow->SetChannelMode(0, 2);
    EXPECT_EQ(slave_.Map().Holding(1100), 2);
    EXPECT_EQ(slave_.Map().Holding(1004), 0x0011);

    // Flags that could not be read are not written back.
    slave_.Map().SetHolding(1004, 0x0100);
    slave_.Inject(Peers::RtuFault::BadCrc);
    flow->SetChannelMode(0, 1);
    EXPECT_EQ(slave_.Map().Holding(1004), 0x0100) << slave_.Log().Text();

    // Command 3 is written as the value 3 to register 1000.
    flow->SendCommand3();
    EXPECT_EQ(slave_.Map().Holding(1000), 3);
}

TEST_F(MBDeviceTest, FuelFlowTablesAndCurves)
{
    ASSERT_NE(Create(), nullptr);
    auto* flow = Take<IModBusDeviceFuelFlow>(optFlowmeter);
    ASSERT_NE(flow, nullptr);
    MBFlowTable table;
    table.count = 2;
    table.x[0] = 1.5f;
    table.x[1] = 2.5f;
    table.y[0] = 10;
    table.y[1] = 20;
    table.x[2] = 99;  // beyond the count: not written
    ASSERT_TRUE(flow->WriteChannelTable(0, table));
    // The count goes to 1101. Each x is a float pair from 1289 and each y a float pair from 1309,
    // low word first: 1.5f = 0x3FC00000 and 10 = 0x41200000. The third pair stays 0 because x[2]
    // lies beyond the count.
    EXPECT_EQ(slave_.Map().Holding(1101), 2);
    const uint16_t xs[] = {0x0000, 0x3FC0, 0x0000, 0x4020, 0, 0};
    const uint16_t ys[] = {0x0000, 0x4120, 0x0000, 0x41A0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(slave_.Map().Holding(1289 + i), xs[i]) << i;
        EXPECT_EQ(slave_.Map().Holding(1309 + i), ys[i]) << i;
    }

    MBFlowTable read;
    // ReadChannelTable fills only as many pairs as the count, so x[5] keeps its 7.
    read.x[5] = 7;
    ASSERT_TRUE(flow->ReadChannelTable(0, read));
    EXPECT_EQ(read.count, 2);
    EXPECT_EQ(read.x[1], 2.5f);
    EXPECT_EQ(read.y[1], 20.0f);
    EXPECT_EQ(read.x[5], 7.0f) << "pairs beyond the count stay";

    // Counts beyond the table's ten pairs are cut to ten.
    slave_.Map().SetHolding(1401, 12);
    ASSERT_TRUE(flow->ReadChannelTable(1, read));
    EXPECT_EQ(read.count, 10);
    table.count = 40;
    ASSERT_TRUE(flow->WriteChannelTable(1, table));
    EXPECT_EQ(slave_.Map().Holding(1401), 10);
    slave_.Inject(Peers::RtuFault::BadCrc);
    // A failed read sets the count to 0.
    EXPECT_FALSE(flow->ReadChannelTable(1, read));
    EXPECT_EQ(read.count, 0);

    MBFlowCurve curve;
    for (int i = 0; i < 61; ++i) {
        curve.a[i] = short(i);
        curve.b[i] = short(-i);
        curve.c[i] = short(1000 + i);
    }
    // The curve takes 3 × 61 = 183 registers, from 1406 through 1588: the first holds 0, and the
    // last holds c[60] = 1000 + 60.
    ASSERT_TRUE(flow->WriteChannelCurve(1, curve));
    EXPECT_EQ(slave_.Map().Holding(1406), 0);
    EXPECT_EQ(slave_.Map().Holding(1588), 1060);
    MBFlowCurve back;
    ASSERT_TRUE(flow->ReadChannelCurve(1, back));
    EXPECT_EQ(back.b[60], -60);
    EXPECT_EQ(back.c[0], 1000);

    slave_.Inject(Peers::RtuFault::BadCrc);
    // When the first request fails, the whole write reports failure.
    EXPECT_FALSE(flow->WriteChannelCurve(1, curve)) << "the first request failed";
}

TEST_F(MBDeviceTest, TachometerRegisters)
{
    ASSERT_NE(Create(), nullptr);
    auto* tachometer = Take<IModBusDeviceTachometer>(optTachometer);
    ASSERT_NE(tachometer, nullptr);
    // Only the low 16 bits of 0x1FFFF are kept, 0xFFFF in 1094, and they read back as the signed
    // word -1.
    tachometer->SetChannelWord1(1, 0x1FFFF);
    EXPECT_EQ(slave_.Map().Holding(1094), 0xFFFF);
    EXPECT_EQ(tachometer->GetChannelWord1(1), -1);
    tachometer->SetChannelWord2(0, 7);
    // Channel 0's second word goes to 1091, and channel 1's float high word (0x3F80 for 1.0f) goes
    // to 1097.
    EXPECT_EQ(slave_.Map().Holding(1091), 7);
    tachometer->SetChannelFloat(1, 1.0f);
    EXPECT_EQ(slave_.Map().Holding(1097), 0x3F80);
    slave_.Map().SetInputPair(67, 123456);
    // Channel 1's value comes from the input pair at 67, and its input word from 72, where 0xFFF0
    // reads as -16.
    EXPECT_EQ(tachometer->GetChannelValue(1), 123456);
    slave_.Map().SetInput(72, 0xFFF0);
    EXPECT_EQ(tachometer->GetChannelInputWord(1), -16);
    slave_.Map().SetInput(89, 3);
    // The result depends on the channel as well as on input 89: 3 read for channel 0 gives 0,
    // while 2 read for channel 1 gives 2.
    EXPECT_EQ(tachometer->GetSharedState(0), 0);
    slave_.Map().SetInput(89, 2);
    EXPECT_EQ(tachometer->GetSharedState(1), 2);
}

class ModBusProbeTest : public ModbusLineTest {
protected:
    // The slave answers as unit 0x39, so the probe has to address that unit rather than 1.
    ModBusProbeTest() : ModbusLineTest(0x39) {}
};

TEST_F(ModBusProbeTest, ProbeReadsInputOneOfTheUnit)
{
    slave_.Map().SetInput(1, 1);
    EXPECT_TRUE(stream_->Probe(12345, probeModBus)) << slave_.Log().Text();
    // The probe sends unit 0x39, function 4, input 1, count 1, and gets back one register holding
    // 1.
    EXPECT_EQ(LastSent(), "39 04 00 01 00 01 64 B2");
    EXPECT_EQ(LastReply(), "39 04 02 00 01 D9 35");

    // As with device presence, 0 and the negative 0x8000 are refused.
    slave_.Map().SetInput(1, 0);
    EXPECT_FALSE(stream_->Probe(12345, probeModBus));
    slave_.Map().SetInput(1, 0x8000);
    EXPECT_FALSE(stream_->Probe(12345, probeModBus));
    slave_.Map().SetInput(1, 5);
    // The silence is injected once, so a failed probe costs one wait, and the probe right after it
    // succeeds.
    slave_.Inject(Peers::RtuFault::Silence);
    LineWaits::Reset();
    EXPECT_FALSE(stream_->Probe(12345, probeModBus));
    EXPECT_EQ(LineWaits::replies + LineWaits::quiets, 1);
    EXPECT_TRUE(stream_->Probe(12345, probeModBus));
}

}  // namespace
}  // namespace ModbusTests
