// The master's other framings: TCP frames sent through socat to libmodbus's
// TCP server (no reply reader: -14), and ASCII frames against a slave of the
// tests' own.

#include "common/Paths.h"
#include "devices/ModbusStatus.h"
#include "tests/devices/modbus/ModbusFixture.h"
#include "tests/devices/peers/AsciiSlave.h"
#include "tests/devices/peers/TcpServer.h"

namespace ModbusTests {
namespace {

using namespace Linkora;

// Each test gets its own data folder through XDG_DATA_HOME and uses the short test waits. Unlike
// the line fixture it has no wait observer and no RTU slave; the line waits come back in the
// destructor.
class ModBusModesTest : public ::testing::Test {
protected:
    ModBusModesTest() : dataHome_("XDG_DATA_HOME", folder_.Path().c_str()) { UseTestWaits(); }
    ~ModBusModesTest() override { UseLineWaits(); }

    IModBusLowLevel* NewMaster(const char* port, int mode)
    {
        // The port name is resolved under the ports folder that the test's peer links into, so the
        // peer has to be linked before this call.
        stream_ = StreamFactory::CreateCOMPortInstance(port, kBaudRate);
        EXPECT_NE(stream_.Get(), nullptr);
        CommonData::MB_SERIAL_INFO info;
        FillSerialInfo(mode, kBaudRate, info);
        master_ = ModBusLowLevelFactory::CreateInstance(info, stream_);
        return master_.Get();
    }

    TestSupport::TempFolder folder_;
    TestSupport::ScopedEnv dataHome_;
    InterfacePtr<IDataStream> stream_;
    InterfacePtr<IModBusLowLevel> master_;
};

TEST_F(ModBusModesTest, TcpSendsTheFrameAndHasNoReplyReader)
{
    Peers::TcpServer server(Common::GetPortsFolder(), "MBT");
    IModBusLowLevel* master = NewMaster("MBT", 2);
    ASSERT_NE(master, nullptr);
    // The write fails with modbusBadMode, yet the frame was sent and the server applied it:
    // register 1000 holds 2.
    EXPECT_EQ(master->WriteHoldingRegister(1, 1000, 2), modbusBadMode);
    ASSERT_EQ(server.Log().WaitFor(1), 1u);
    // Header: transaction 0, protocol 0, length 6. Then unit 1, function 6, register 0x03E8 =
    // 1000, value 2.
    EXPECT_EQ(Hex(server.Log().Exchanges()[0].request), "00 00 00 00 00 06 01 06 03 E8 00 02");
    EXPECT_EQ(server.Map().Holding(1000), 2);
}

TEST_F(ModBusModesTest, AsciiFramesAndTheirFaults)
{
    Peers::AsciiSlave slave(1);
    slave.LinkAs(Common::GetPortsFolder(), "MBA");
    IModBusLowLevel* master = NewMaster("MBA", 1);
    ASSERT_NE(master, nullptr);
    slave.SetHolding(0, 0x11);
    short value = -1;
    // The request is ASCII hex with LRC FB, ending in CR LF; the reply carries 0x0011, which reads
    // as 17.
    ASSERT_EQ(master->ReadHoldingRegister(1, 0, &value), 0) << slave.Log().Text();
    EXPECT_EQ(value, 17);
    auto exchange = slave.Log().Exchanges().back();
    EXPECT_EQ(std::string(exchange.request.begin(), exchange.request.end()), ":010300000001FB\r\n");
    EXPECT_EQ(std::string(exchange.reply.begin(), exchange.reply.end()), ":0103020011E9\r\n");

    ASSERT_EQ(master->WriteHoldingRegister(1, 1000, 2), 0);
    EXPECT_EQ(slave.Holding(1000), 2);

    const Peers::AsciiFault faults[] = {Peers::AsciiFault::BadLrc, Peers::AsciiFault::LowerCase,
                                        Peers::AsciiFault::NoCr};
    // A wrong LRC, lower-case hex and a missing CR each give modbusBadFrame and leave the value at
    // -1.
    for (Peers::AsciiFault fault : faults) {
        slave.Inject(fault);
        value = -1;
        EXPECT_EQ(master->ReadHoldingRegister(1, 0, &value), modbusBadFrame) << slave.Log().Text();
        EXPECT_EQ(value, -1);
    }
    // Exchange 2 is the first fault, after the read and the write; its LRC is EA where E9 is
    // right.
    exchange = slave.Log().Exchanges()[2];
    EXPECT_EQ(std::string(exchange.reply.begin(), exchange.reply.end()), ":0103020011EA\r\n");
}

}  // namespace
}  // namespace ModbusTests
