// The master against a libmodbus RTU slave: the bytes both ways, the values
// delivered, and every fault of the line leaving the outputs untouched.

#include <cmath>

#include "devices/ModbusStatus.h"
#include "devices/StopScope.h"
#include "tests/devices/modbus/ModbusFixture.h"

namespace ModbusTests {
namespace {

using namespace Linkora;

// Uses the shared line fixture unchanged; each test makes its master with NewMaster.
class ModBusMasterTest : public ModbusLineTest {};

TEST_F(ModBusMasterTest, ReadsRegistersAndValuesOfTwoRegisters)
{
    IModBusLowLevel* master = NewMaster();
    slave_.Map().SetInput(1, 0x1234);
    short word = 0;
    // Status 0 means success, and 0x1234 arrives as 4660. The frame is unit 1, function 4, address
    // 1, count 1, then the CRC.
    ASSERT_EQ(master->ReadInputRegister(1, 1, &word), 0) << slave_.Log().Text();
    EXPECT_EQ(word, 4660);
    EXPECT_EQ(LastSent(), "01 04 00 01 00 01 60 0A");
    EXPECT_EQ(LastReply(), "01 04 02 12 34 B4 47");

    // 131073 is 0x00020001. The read asks for two registers at 0x2B = 43 and joins them into one
    // int.
    slave_.Map().SetInputPair(43, 131073);
    int value = 0;
    ASSERT_EQ(master->ReadInputInt(1, 43, &value), 0);
    EXPECT_EQ(value, 131073);
    EXPECT_EQ(LastSent(), "01 04 00 2B 00 02 01 C3");

    slave_.Map().SetHoldingPair(1102, 0x3F800000);
    float real = 0;
    ASSERT_EQ(master->ReadHoldingFloat(1, 1102, &real), 0);
    EXPECT_EQ(real, 1.0f);

    // 0xFFFE comes back as the short -2.
    slave_.Map().SetHolding(10, 0xFFFE);
    slave_.Map().SetHolding(11, 7);
    std::vector<short> words;
    ASSERT_EQ(master->ReadHoldingRegisters(1, 10, 2, words), 0);
    EXPECT_EQ(words, (std::vector<short>{-2, 7}));
}

TEST_F(ModBusMasterTest, WritesRegistersAndCoils)
{
    IModBusLowLevel* master = NewMaster();
    ASSERT_EQ(master->WriteHoldingFloat(1, 1102, 1.0f), 0) << slave_.Log().Text();
    // Function 0x10 at 0x044E = 1102 writes 2 registers, 4 bytes, low word 0000 first, then 3F80.
    // The reply only echoes the address and the count.
    EXPECT_EQ(LastSent(), "01 10 04 4E 00 02 04 00 00 3F 80 54 83");
    EXPECT_EQ(LastReply(), "01 10 04 4E 00 02 20 EF");
    EXPECT_EQ(slave_.Map().Holding(1103), 0x3F80);

    // 131073 puts 1 in register 20 and 2 in register 21, low word first; -1 fills 22 and 23 with
    // 0xFFFF.
    ASSERT_EQ(master->WriteHoldingInts(1, 20, 2, {131073, -1}), 0);
    EXPECT_EQ(slave_.Map().Holding(20), 1);
    EXPECT_EQ(slave_.Map().Holding(21), 2);
    EXPECT_EQ(slave_.Map().Holding(23), 0xFFFF);

    ASSERT_EQ(master->WriteHoldingRegister(1, 1000, -3), 0);
    EXPECT_EQ(slave_.Map().Holding(1000), 0xFFFD);

    ASSERT_EQ(master->WriteCoil(1, 5, true), 0);
    // A coil set to on is sent as FF 00.
    EXPECT_EQ(LastSent(), "01 05 00 05 FF 00 9C 3B");
    EXPECT_TRUE(slave_.Map().Coil(5));

    ASSERT_EQ(master->WriteCoils(1, 0, 10, std::vector<bool>(10, true)), 0);
    // Ten coils need 2 bytes: FF for coils 0 to 7, then 03 for coils 8 and 9. Coil 10 is left
    // untouched.
    EXPECT_EQ(LastSent(), "01 0F 00 00 00 0A 02 FF 03 E4 C9");
    EXPECT_TRUE(slave_.Map().Coil(9));
    EXPECT_FALSE(slave_.Map().Coil(10));
}

TEST_F(ModBusMasterTest, BitReadsEndByTheStreamsTimeOut)
{
    IModBusLowLevel* master = NewMaster();
    slave_.Map().SetCoil(0, true);
    std::vector<bool> bits;
    // Bit reads return the reply's byte count rather than 0: 1 for a single coil, and 2 for twelve
    // inputs (12 / 8 rounded up).
    ASSERT_EQ(master->ReadCoils(1, 0, 1, bits), 1) << slave_.Log().Text();
    EXPECT_EQ(LastReply(), "01 01 01 01 90 48");
    EXPECT_EQ(bits, std::vector<bool>{true});

    for (int i = 0; i < 12; ++i)
        slave_.Map().SetDiscreteInput(i, i % 3 == 0);
    ASSERT_EQ(master->ReadDiscreteInputs(1, 0, 12, bits), 2);
    ASSERT_EQ(bits.size(), 12u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(bits[size_t(i)], i % 3 == 0) << i;
}

// A thread asked to stop sends nothing more, and waits for nothing.
TEST_F(ModBusMasterTest, AStoppedThreadSendsNoRequest)
{
    IModBusLowLevel* master = NewMaster();
    slave_.Map().SetInput(1, 0x1234);
    // The flag is already set when the calls start, so both return modbusStopped, the output keeps
    // 99, and the slave logs nothing.
    const std::atomic<bool> stop{true};
    Linkora::StopScope scope(&stop);
    short value = 99;
    EXPECT_EQ(master->ReadInputRegister(1, 1, &value), modbusStopped);
    EXPECT_EQ(master->WriteHoldingRegister(1, 1000, -3), modbusStopped);
    EXPECT_EQ(value, 99);
    EXPECT_EQ(slave_.Log().Exchanges().size(), 0u) << slave_.Log().Text();
}

TEST_F(ModBusMasterTest, ExceptionReplyIsAnotherFunction)
{
    IModBusLowLevel* master = NewMaster();
    short value = 99;
    EXPECT_EQ(master->ReadHoldingRegister(1, 5000, &value), modbusWrongFunction);
    // Address 5000 draws the exception reply 0x83 with code 02. Because its function byte is not
    // 3, the master reports modbusWrongFunction and keeps 99.
    EXPECT_EQ(LastReply(), "01 83 02 C0 F1");
    EXPECT_EQ(value, 99);
}

TEST_F(ModBusMasterTest, FaultsLeaveOutputsUntouched)
{
    IModBusLowLevel* master = NewMaster();
    slave_.Map().SetInput(1, 0x1234);
    struct Case {
        Peers::RtuFault fault;
        int status;
    };
    // Silence maps to modbusNoReply; a bad CRC, a reply from another unit and a cut reply all map
    // to modbusBadFrame.
    const Case cases[] = {
        {Peers::RtuFault::Silence, modbusNoReply},
        {Peers::RtuFault::BadCrc, modbusBadFrame},
        {Peers::RtuFault::OtherUnit, modbusBadFrame},
        {Peers::RtuFault::Cut, modbusBadFrame},
    };
    for (const Case& c : cases) {
        slave_.Inject(c.fault);
        short value = -1;
        EXPECT_EQ(master->ReadInputRegister(1, 1, &value), c.status) << slave_.Log().Text();
        EXPECT_EQ(value, -1);
    }
    // A multi-register read that fails keeps the old words too.
    std::vector<short> words = {5, 6};
    slave_.Inject(Peers::RtuFault::BadCrc);
    EXPECT_EQ(master->ReadInputRegisters(1, 1, 2, words), modbusBadFrame);
    EXPECT_EQ(words, (std::vector<short>{5, 6}));
}

// The master takes in the first bytes of a reply and waits for the rest.
TEST_F(ModBusMasterTest, ReplyInPiecesIsReadWhole)
{
    IModBusLowLevel* master = NewMaster();
    // Holding i holds 3i, so the last of 125 registers is 372; 125 is the largest count one read
    // can ask for.
    for (int i = 0; i < 125; ++i)
        slave_.Map().SetHolding(uint16_t(i), uint16_t(i * 3));
    for (size_t count : {1u, 125u}) {
        slave_.Inject(Peers::RtuFault::Pieces);
        std::vector<short> words;
        ASSERT_EQ(master->ReadHoldingRegisters(1, 0, uint16_t(count), words), 0) << slave_.Log().Text();
        ASSERT_EQ(words.size(), count);
        EXPECT_EQ(words.back(), short((count - 1) * 3));
    }
}

TEST_F(ModBusMasterTest, LateReplyNeverAnswersTheNextRequest)
{
    IModBusLowLevel* master = NewMaster();
    slave_.Map().SetInput(1, 111);
    // The slave holds the 7-byte reply past the wait and sends it afterwards. The next read must
    // discard those bytes, or it would deliver 111 instead of 222.
    slave_.Inject(Peers::RtuFault::Late);
    short value = -1;
    EXPECT_EQ(master->ReadInputRegister(1, 1, &value), modbusNoReply);
    slave_.SendLateReply();
    // A minute, only against a hang.
    for (int i = 0; i < 30000 && stream_->BytesInQueue() < 7; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(stream_->BytesInQueue(), 7) << "the late reply waits on the line";

    slave_.Map().SetInput(1, 222);
    ASSERT_EQ(master->ReadInputRegister(1, 1, &value), 0);
    EXPECT_EQ(value, 222);
}

// A reply that comes after the master gave up, while the caller already sends
// its next request of the same kind: the master clears the line first.
TEST_F(ModBusMasterTest, ReplyAfterTheWaitNeverAnswersTheNextRequest)
{
    IModBusLowLevel* master = NewMaster();
    // The wait is (reply time-out + 1) × kReplySecondMs. A delay of 1.5 times that lands the old
    // reply while the next request is already under way.
    const auto replyWait = std::chrono::milliseconds((master->GetReplyTimeout() + 1) * kReplySecondMs);
    slave_.Map().SetInput(1, 111);
    slave_.SetReplyDelay(replyWait * 3 / 2);
    slave_.Inject(Peers::RtuFault::Delayed);
    short value = -1;
    EXPECT_EQ(master->ReadInputRegister(1, 1, &value), modbusNoReply);

    slave_.Map().SetInput(1, 222);
    ASSERT_EQ(master->ReadInputRegister(1, 1, &value), 0) << slave_.Log().Text();
    EXPECT_EQ(value, 222) << slave_.Log().Text();
}

// A silent unit fails after one reply wait, whatever the reply time-out; the
// next request on the line waits for quiet first, once.
TEST_F(ModBusMasterTest, SilentUnitFailsAfterOneWait)
{
    IModBusLowLevel* master = NewMaster();
    slave_.Map().SetInput(1, 333);
    // Time-outs of 2 and 0 alike cost one reply wait. The read that follows waits for quiet once,
    // then for its reply once.
    for (int replyTimeout : {2, 0}) {
        master->SetReplyTimeout(replyTimeout);
        slave_.Inject(Peers::RtuFault::Silence);
        LineWaits::Reset();
        short value = -1;
        EXPECT_EQ(master->ReadInputRegister(1, 1, &value), modbusNoReply) << replyTimeout;
        EXPECT_EQ(LineWaits::replies, 1) << replyTimeout;
        EXPECT_EQ(LineWaits::quiets, 0) << replyTimeout;

        LineWaits::Reset();
        ASSERT_EQ(master->ReadInputRegister(1, 1, &value), 0) << slave_.Log().Text();
        EXPECT_EQ(value, 333);
        EXPECT_EQ(LineWaits::quiets, 1) << replyTimeout;
        EXPECT_EQ(LineWaits::replies, 1) << replyTimeout;
    }
}

TEST_F(ModBusMasterTest, OversizedAndShortRequestsAreRefusedUnsent)
{
    IModBusLowLevel* master = NewMaster();
    std::vector<short> words;
    // 128 registers, or 64 ints (also 128 registers), exceed one read. 126 registers exceed one
    // write. Counts larger than the values given are refused, as are more than 2000 coils. None of
    // these requests reaches the line.
    EXPECT_EQ(master->ReadHoldingRegisters(1, 0, 128, words), modbusBadRequest);
    std::vector<int> ints;
    EXPECT_EQ(master->ReadHoldingInts(1, 0, 64, ints), modbusBadRequest);
    EXPECT_EQ(master->WriteHoldingRegisters(1, 0, 126, std::vector<short>(126)), modbusBadRequest);
    EXPECT_EQ(master->WriteHoldingRegisters(1, 0, 3, std::vector<short>(2)), modbusBadRequest);
    EXPECT_EQ(master->WriteHoldingFloats(1, 0, 2, std::vector<float>(1)), modbusBadRequest);
    EXPECT_EQ(master->WriteCoils(1, 0, 9, std::vector<bool>(8)), modbusBadRequest);
    EXPECT_EQ(master->WriteCoils(1, 0, 2001, std::vector<bool>(2001)), modbusBadRequest);
    std::vector<bool> bits;
    EXPECT_EQ(master->ReadCoils(1, 0, 2001, bits), modbusBadRequest);
    EXPECT_EQ(slave_.Log().Exchanges().size(), 0u) << slave_.Log().Text();

    // Large requests go through (libmodbus itself takes at most 123 registers
    // in a write).
    ASSERT_EQ(master->WriteHoldingRegisters(1, 0, 123, std::vector<short>(125, 3)), 0);
    slave_.Map().SetHolding(123, 3);
    slave_.Map().SetHolding(124, 3);
    ASSERT_EQ(master->ReadHoldingRegisters(1, 0, 125, words), 0) << slave_.Log().Text();
    EXPECT_EQ(words, std::vector<short>(125, 3));
}

TEST_F(ModBusMasterTest, SettingsAndFactory)
{
    CommonData::MB_SERIAL_INFO info;
    const int rates[] = {1200, 2400, 4800, 9600, 14400, 19200, 38400};
    const int frames[] = {23, 11, 5, 2, 1, 1, 0};
    // The frame and reply time-outs shrink with the rate, from 23 at 1200 baud to 0 at 38400,
    // while the poll interval stays at 2.
    for (size_t i = 0; i < 7; ++i) {
        FillSerialInfo(0, rates[i], info);
        EXPECT_EQ(info.frameTimeout, frames[i]) << rates[i];
        EXPECT_EQ(info.replyTimeout, frames[i]) << rates[i];
        EXPECT_EQ(info.pollInterval, 2);
    }
    // Mode 1 at 9600 gets 3 for both time-outs instead of the 2 that mode 0 gets.
    FillSerialInfo(1, 9600, info);
    EXPECT_EQ(info.mode, 1);
    EXPECT_EQ(info.frameTimeout, 3);
    EXPECT_EQ(info.pollInterval, 2);
    EXPECT_EQ(info.replyTimeout, 3);

    IModBusLowLevel* master = NewMaster();
    EXPECT_EQ(master->SetMode(1), 0);
    // An unknown mode is refused and the master keeps mode 1.
    EXPECT_EQ(master->SetMode(3), modbusBadMode);
    EXPECT_EQ(master->GetMode(), 1);
    info.mode = 5;
    // The factory turns mode 5 into mode 0 and accepts a null stream.
    InterfacePtr<IModBusLowLevel> fifth(ModBusLowLevelFactory::CreateInstance(info, nullptr));
    EXPECT_EQ(fifth->GetMode(), 0);
    EXPECT_EQ(fifth->GetStream(), nullptr);
}

}  // namespace
}  // namespace ModbusTests
