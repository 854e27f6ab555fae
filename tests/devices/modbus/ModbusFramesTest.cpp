// The stateless Modbus layer: checks, hex coding, frames, request PDUs and
// reply checks, against frames worked out by hand from the serial-line and
// TCP descriptions.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/modbus/ModbusChecks.h"
#include "devices/modbus/ModbusFrames.h"
#include "devices/modbus/ModbusHex.h"
#include "devices/modbus/ModbusPdu.h"
#include "devices/ModbusStatus.h"

namespace {

using namespace Linkora;
using Bytes = std::vector<uint8_t>;

// Passes 0 as the second argument, the transaction number seen in the TCP header below. An error
// from BuildFrame gives an empty frame.
Bytes Frame(int mode, uint8_t unit, const Bytes& pdu)
{
    uint8_t frame[kMaxFrame];
    int length = BuildFrame(unit, 0, mode, pdu.data(), int(pdu.size()), frame);
    return length > 0 ? Bytes(frame, frame + length) : Bytes();
}

Bytes ReadPdu(uint8_t code, uint16_t address, uint16_t count)
{
    uint8_t pdu[kMaxPdu];
    // BuildReadRequest returns the PDU's length, which sets how many bytes are copied.
    return Bytes(pdu, pdu + BuildReadRequest(code, address, count, pdu));
}

TEST(ModbusChecks, CrcTablesAndKnownFrames)
{
    Bytes read = {0x01, 0x03, 0x00, 0x00, 0x00, 0x01};
    // The value reads in frame order: the RTU frame ends 84 0A.
    EXPECT_EQ(ModbusCrc16(int(read.size()), read.data()), 0x840A);
    Bytes input = {0x01, 0x04, 0x00, 0x01, 0x00, 0x01};
    EXPECT_EQ(ModbusCrc16(int(input.size()), input.data()), 0x600A);
    // One byte shows a table entry on each side: index 0xFF ^ 0xFE = 1.
    uint8_t one = 0xFE;
    EXPECT_EQ(ModbusCrc16(1, &one), (0xFF ^ 0xC1) << 8 | 0xC0) << "high table[1] C1, low table[1] C0";
    // An empty input and a null pointer both give the same value rather than failing.
    EXPECT_EQ(ModbusCrc16(0, read.data()), 0xFFFD);
    EXPECT_EQ(ModbusCrc16(3, nullptr), 0xFFFD);

    Bytes body = {0x01, 0x03, 0x00, 0x00, 0x00, 0x01};
    // The bytes sum to 5, and the two's complement of 5 in one byte is 0xFB.
    EXPECT_EQ(ModbusLrc(int(body.size()), body.data()), 0xFB);
    EXPECT_EQ(ModbusLrc(-1, body.data()), 0xFD);
}

TEST(ModbusFrames, EachModeFramesOneRequest)
{
    Bytes pdu = ReadPdu(fnReadHoldingRegisters, 0, 1);
    EXPECT_EQ(Frame(modbusRtu, 1, pdu), (Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A}));
    Bytes input = Frame(modbusRtu, 1, ReadPdu(fnReadInputRegisters, 1, 1));
    EXPECT_EQ(input, (Bytes{0x01, 0x04, 0x00, 0x01, 0x00, 0x01, 0x60, 0x0A}));
    // Overhead plus expected PDU comes to the 7 bytes of a one-register RTU reply.
    EXPECT_EQ(ReplyOverhead(modbusRtu) + ExpectedReplyPdu(fnReadInputRegisters, 1), 7);

    Bytes ascii = Frame(modbusAscii, 1, pdu);
    EXPECT_EQ(std::string(ascii.begin(), ascii.end()), ":010300000001FB\r\n");
    // The TCP length field of 6 counts the unit byte and the 5-byte PDU.
    EXPECT_EQ(Frame(modbusTcp, 1, pdu), (Bytes{0, 0, 0, 0, 0, 6, 0x01, 0x03, 0x00, 0x00, 0x00, 0x01}));

    uint8_t frame[kMaxFrame] = {0xAA};
    // Mode 3 is refused and the buffer is left as it was.
    EXPECT_EQ(BuildFrame(1, 0, 3, pdu.data(), int(pdu.size()), frame), modbusBadMode);
    EXPECT_EQ(frame[0], 0xAA) << "no frame for mode 3";
    EXPECT_EQ(ReplyOverhead(modbusAscii), 512);
    EXPECT_EQ(ReplyOverhead(modbusTcp), 7);
    EXPECT_EQ(ReplyOverhead(3), -1);
}

TEST(ModbusFrames, ReplyPduWithoutUnitAndChecks)
{
    uint8_t pdu[kMaxPdu];
    Bytes rtu = {0x01, 0x04, 0x02, 0x12, 0x34, 0xB4, 0x47};
    // RTU drops the unit byte and the two CRC bytes, 7 down to 4; the decoded ASCII body drops the
    // unit and the LRC, 6 down to 4. Three bytes are too few for any PDU.
    ASSERT_EQ(ExtractReplyPdu(modbusRtu, rtu.data(), int(rtu.size()), pdu), 4);
    EXPECT_EQ(Bytes(pdu, pdu + 4), (Bytes{0x04, 0x02, 0x12, 0x34}));
    Bytes ascii = {0x01, 0x03, 0x02, 0x00, 0x11, 0xE9};
    ASSERT_EQ(ExtractReplyPdu(modbusAscii, ascii.data(), int(ascii.size()), pdu), 4);
    EXPECT_EQ(Bytes(pdu, pdu + 4), (Bytes{0x03, 0x02, 0x00, 0x11}));
    EXPECT_LE(ExtractReplyPdu(modbusRtu, rtu.data(), 3, pdu), 0);
}

TEST(ModbusHex, CodingAndItsRefusals)
{
    const uint8_t bytes[] = {0x0A, 0xFB};
    char text[4];
    // Encoding writes two upper-case digits per byte.
    ASSERT_EQ(HexEncode(2, bytes, text), 4);
    EXPECT_EQ(std::string(text, 4), "0AFB");

    uint8_t out[256] = {};
    EXPECT_EQ(HexDecode(4, "0AFB", out), 2);
    EXPECT_EQ(out[1], 0xFB);
    struct Case {
        std::string text;
        int result;
    };
    // Only upper-case digits decode, and the length must be even. 512 digits would make 256 bytes,
    // one too many, while 510 digits give the maximum of 255.
    const Case cases[] = {
        {"0a", -1},                       // lower case is no digit here
        {"0G", -1},
        {"0A0", kHexBadLength},           // odd
        {"0", kHexBadLength},             // too short
        {std::string(512, '0'), kHexBadLength},
        {std::string(510, '0'), 255},     // the longest text
    };
    for (const Case& c : cases)
        EXPECT_EQ(HexDecode(int(c.text.size()), c.text.c_str(), out), c.result) << c.text.substr(0, 8);
}

TEST(ModbusPdu, WriteRequests)
{
    uint8_t pdu[kMaxPdu];
    // The PDU is 5 bytes: function, address, value. On is FF00 and off is 0000.
    ASSERT_EQ(BuildWriteSingleRequest(fnWriteSingleCoil, 5, 0xFF00, pdu), 5);
    EXPECT_EQ(Bytes(pdu, pdu + 5), (Bytes{0x05, 0x00, 0x05, 0xFF, 0x00}));
    BuildWriteSingleRequest(fnWriteSingleCoil, 5, 0x0000, pdu);
    EXPECT_EQ(Bytes(pdu, pdu + 5), (Bytes{0x05, 0x00, 0x05, 0x00, 0x00}));

    // The byte count is n / 8 rounded up: 10 gives 2, 300 gives 38, 8 gives 1.
    EXPECT_EQ(CoilByteCount(10), 2);
    EXPECT_EQ(CoilByteCount(300), 38);
    EXPECT_EQ(CoilByteCount(8), 1);
    const uint8_t coils[2] = {0xFF, 0x03};
    // 8 bytes: function, address 2, count 2, byte count 1, data 2.
    ASSERT_EQ(BuildWriteCoilsRequest(0, 10, 2, coils, pdu), 8);
    EXPECT_EQ(Frame(modbusRtu, 1, Bytes(pdu, pdu + 8)),
              (Bytes{0x01, 0x0F, 0x00, 0x00, 0x00, 0x0A, 0x02, 0xFF, 0x03, 0xE4, 0xC9}));

    const uint16_t registers[2] = {0x0000, 0x3F80};
    // 10 bytes are the 6 header bytes plus 2 registers × 2.
    ASSERT_EQ(BuildWriteRegistersRequest(1102, 2, registers, pdu), 10);
    EXPECT_EQ(Frame(modbusRtu, 1, Bytes(pdu, pdu + 10)),
              (Bytes{0x01, 0x10, 0x04, 0x4E, 0x00, 0x02, 0x04, 0x00, 0x00, 0x3F, 0x80, 0x54, 0x83}));

    // Beyond one PDU: refused, nothing built.
    std::vector<uint16_t> many(126, 0);
    pdu[0] = 0xAA;
    EXPECT_EQ(BuildWriteRegistersRequest(0, 126, many.data(), pdu), modbusBadRequest);
    // 125 registers make 6 + 250 = 256 bytes, the largest accepted; 126 registers and 2001 coils
    // are refused.
    EXPECT_EQ(BuildWriteRegistersRequest(0, 125, many.data(), pdu), 6 + 250);
    std::vector<uint8_t> bits(251, 0);
    EXPECT_EQ(BuildWriteCoilsRequest(0, 2001, 251, bits.data(), pdu), modbusBadRequest);
}

TEST(ModbusPdu, ReplyChecks)
{
    int byteCount = -7;
    uint16_t values[kMaxPdu] = {0xAAAA};
    const uint8_t exception[] = {0x83, 0x02};
    // The exception function 0x83 does not match 3, so byteCount stays at -7.
    EXPECT_EQ(ParseRegistersReply(fnReadHoldingRegisters, exception, 2, &byteCount, values), modbusWrongFunction);
    EXPECT_EQ(byteCount, -7);

    const uint8_t odd[] = {0x03, 0x01, 0x12};
    // A byte count of 1 passes, but half a register fills no value.
    ASSERT_EQ(ParseRegistersReply(fnReadHoldingRegisters, odd, 3, &byteCount, values), 0);
    EXPECT_EQ(byteCount, 1);
    EXPECT_EQ(values[0], 0xAAAA) << "byte count 1 carries no register";

    // A byte count beyond what arrived is no reply to unpack.
    const uint8_t overlong[] = {0x04, 0x04, 0x12, 0x34};
    // The byte count claims 4 bytes, but only 2 data bytes follow.
    EXPECT_EQ(ParseRegistersReply(fnReadInputRegisters, overlong, 4, &byteCount, values), modbusBadFrame);
    uint8_t bits[kMaxPdu];
    const uint8_t coils[] = {0x01, 0x01, 0x01};
    ASSERT_EQ(ParseBitsReply(fnReadCoils, coils, 3, &byteCount, bits), 0);
    EXPECT_EQ(byteCount, 1);
    EXPECT_EQ(bits[0], 0x01);
    // Two bytes cut off the single data byte the count promises.
    EXPECT_EQ(ParseBitsReply(fnReadCoils, coils, 2, &byteCount, bits), modbusBadFrame);

    uint16_t address = 0;
    uint16_t value = 0;
    const uint8_t echo[] = {0x06, 0x03, 0xE8, 0x00, 0x03};
    // The echo gives address 0x03E8 = 1000 and value 3. Parsed as another function, it is refused;
    // cut to 4 bytes, it is a bad frame.
    ASSERT_EQ(ParseWriteReply(fnWriteSingleRegister, echo, 5, &address, &value), 0);
    EXPECT_EQ(address, 1000);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(ParseWriteReply(fnWriteMultipleRegisters, echo, 5, &address, &value), modbusWrongFunction);
    EXPECT_EQ(ParseWriteReply(fnWriteSingleRegister, echo, 4, &address, &value), modbusBadFrame);
}

}  // namespace
