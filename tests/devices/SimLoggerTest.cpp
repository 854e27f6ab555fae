// The simulated logger's own frames, checked against frames written out by
// hand, so that the device tests' peer is known to speak the protocol.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "tests/devices/sim/SimIndexRegister.h"
#include "tests/devices/sim/SimLogger.h"

namespace {

using Sim::Bytes;
using Sim::Type;

TEST(SimFrames, MatchHandWrittenFrames)
{
    // Integer tag 0 at address 1.
    EXPECT_EQ(Sim::Hex(Sim::ReadRequest(1, Type::Int, 0)), "01 00 00 00 02 00 00 00 00 03 00");
    EXPECT_EQ(Sim::Hex(Sim::ValueReply(1, Type::Int, 0, Sim::IntBytes(6))),
              "01 00 00 00 02 00 00 00 00 06 00 00 00 09 00");
    EXPECT_EQ(Sim::Hex(Sim::AbsentReply(1, Type::Int, 0)), "01 00 00 00 82 00 00 00 00 83 00");
    // Byte tag 4 := 5 at address 0x01020304: the checksum wraps past 0xFF.
    EXPECT_EQ(Sim::Hex(Sim::WriteRequest(0x01020304, Type::Byte, 0xFFFFFFFF, {5})),
              "04 03 02 01 11 FF FF FF FF 05 1C 04");
    EXPECT_EQ(Sim::Hex(Sim::WriteReply(0x01020304, Type::Byte, 0xFFFFFFFF, false)),
              "04 03 02 01 91 FF FF FF FF 97 04");
}

TEST(SimFrames, TakeRequestSkipsGarbageAndWaitsForWholeFrames)
{
    Bytes input = {0xEE};
    Bytes write = Sim::WriteRequest(7, Type::Int, 42, Sim::IntBytes(-2));
    input.insert(input.end(), write.begin(), write.end() - 1);
    Sim::Request request;
    size_t dropped = 0;
    EXPECT_FALSE(Sim::TakeRequest(input, request, dropped));
    input.push_back(write.back());
    ASSERT_TRUE(Sim::TakeRequest(input, request, dropped));
    EXPECT_EQ(dropped, 1u);
    EXPECT_TRUE(request.IsWrite());
    EXPECT_EQ(request.TagType(), Type::Int);
    EXPECT_EQ(request.tag, 42u);
    EXPECT_EQ(Sim::IntOf(request.value), -2);
    EXPECT_TRUE(input.empty());
}

// Talks to the logger directly through its terminal.
Bytes Exchange(const Sim::Logger& logger, const Bytes& request, size_t replyLength)
{
    int fd = open(logger.Path().c_str(), O_RDWR | O_NOCTTY);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, request.data(), request.size()), ssize_t(request.size()));
    Bytes reply;
    uint8_t byte;
    struct pollfd wait = {fd, POLLIN, 0};
    while (reply.size() < replyLength && poll(&wait, 1, 200) > 0 && read(fd, &byte, 1) == 1)
        reply.push_back(byte);
    close(fd);
    return reply;
}

TEST(SimLogger, ServesTagsFlashPagesAndLogs)
{
    Sim::Logger logger;
    Sim::Device& device = logger.AddDevice(9);
    device.SetInt(5, 77);
    Bytes image(4 * 512);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint8_t(i * 7);
    device.SetDataFlash(512, image);
    EXPECT_EQ(device.Int(2), 4);
    EXPECT_EQ(device.Int(3), 512);

    EXPECT_EQ(Exchange(logger, Sim::ReadRequest(9, Type::Int, 5), 15),
              Sim::ValueReply(9, Type::Int, 5, Sim::IntBytes(77)));
    // Piece 3 of frame 2 in 64-byte pages: bytes 2 * 512 + 3 * 64 on.
    Bytes piece(image.begin() + 1216, image.begin() + 1280);
    EXPECT_EQ(Exchange(logger, Sim::ReadRequest(9, Type::Page64, Sim::kFlashBase + 19), 75),
              Sim::ValueReply(9, Type::Page64, Sim::kFlashBase + 19, piece));
    EXPECT_EQ(Exchange(logger, Sim::ReadRequest(9, Type::Page512, Sim::kFlashBase + 4), 11),
              Sim::AbsentReply(9, Type::Page512, Sim::kFlashBase + 4));
    EXPECT_EQ(logger.RequestCount(), 3u) << logger.LogText();
}

TEST(SimLogger, InjectedFaultsApplyToTheNextRequestsOnly)
{
    Sim::Logger logger;
    logger.AddDevice(1).SetInt(0, 3);
    Bytes good = Sim::ValueReply(1, Type::Int, 0, Sim::IntBytes(3));
    logger.Inject(Sim::Fault::BadChecksum);
    logger.Inject(Sim::Fault::WrongEcho);
    logger.Inject(Sim::Fault::Truncated);

    Bytes reply = Exchange(logger, Sim::ReadRequest(1, Type::Int, 0), 15);
    EXPECT_EQ(Bytes(reply.begin(), reply.end() - 1), Bytes(good.begin(), good.end() - 1));
    EXPECT_NE(reply.back(), good.back());
    reply = Exchange(logger, Sim::ReadRequest(1, Type::Int, 0), 15);
    EXPECT_EQ(Sim::U32At(reply, 0), 2u);
    EXPECT_EQ(Exchange(logger, Sim::ReadRequest(1, Type::Int, 0), 15).size(), 14u);
    EXPECT_EQ(Exchange(logger, Sim::ReadRequest(1, Type::Int, 0), 15), good);
}

TEST(SimLogger, FaultsForOneTagLetOthersPass)
{
    Sim::Logger logger;
    Sim::Device& device = logger.AddDevice(1);
    device.SetInt(0, 3);
    device.SetInt(1, 4);
    logger.InjectForTag(1, Sim::Fault::Silence, 1);
    Bytes first = Sim::ValueReply(1, Type::Int, 0, Sim::IntBytes(3));
    EXPECT_EQ(Exchange(logger, Sim::ReadRequest(1, Type::Int, 0), 15), first);
    EXPECT_TRUE(Exchange(logger, Sim::ReadRequest(1, Type::Int, 1), 15).empty());
    EXPECT_EQ(Exchange(logger, Sim::ReadRequest(1, Type::Int, 1), 15),
              Sim::ValueReply(1, Type::Int, 1, Sim::IntBytes(4)));
}

TEST(SimLogger, ReconnectsAfterAHangUpWithItsDevices)
{
    Sim::Logger logger;
    logger.AddDevice(1).SetInt(0, 3);
    Bytes good = Sim::ValueReply(1, Type::Int, 0, Sim::IntBytes(3));
    logger.DropLineAfter(0);
    EXPECT_TRUE(Exchange(logger, Sim::ReadRequest(1, Type::Int, 0), 15).empty());
    logger.Reconnect();
    EXPECT_EQ(Exchange(logger, Sim::ReadRequest(1, Type::Int, 0), 15), good);
}

// Reads and writes of the window go to the row the register selects, for
// tags of every type; a tag a row lacks is absent while it shows.
TEST(SimLogger, IndexRegisterShowsTheSelectedRow)
{
    Sim::Logger logger;
    Sim::Device& device = logger.AddDevice(9);
    device.SetInt(19, 190);  // row 0 as the window held it
    Sim::IndexRegister index(device, Type::Int, 18,
                             {{Type::Int, 19}, {Type::Int, 20}, {Type::Byte, 15}, {Type::Real, 19}, {Type::Page16, 2}});
    Bytes text(16, 'x');
    index.SetRowInt(3, 19, 7);
    index.SetRow(3, Type::Byte, 15, {200});
    index.SetRow(3, Type::Page16, 2, text);
    EXPECT_EQ(device.Int(18), 0);
    EXPECT_EQ(index.RowInt(0, 19), 190);
    EXPECT_THROW(index.SetRowInt(3, 21, 1), std::invalid_argument);

    auto write = [&](Type type, uint32_t tag, const Bytes& value) {
        return Exchange(logger, Sim::WriteRequest(9, type, tag, value), 11);
    };
    auto read = [&](Type type, uint32_t tag) {
        return Exchange(logger, Sim::ReadRequest(9, type, tag), 9 + Sim::LengthOf(type) + 2);
    };
    EXPECT_EQ(write(Type::Int, 18, Sim::IntBytes(3)), Sim::WriteReply(9, Type::Int, 18, true));
    EXPECT_EQ(index.Selected(), 3u);
    EXPECT_EQ(read(Type::Int, 19), Sim::ValueReply(9, Type::Int, 19, Sim::IntBytes(7)));
    EXPECT_EQ(read(Type::Byte, 15), Sim::ValueReply(9, Type::Byte, 15, {200}));
    EXPECT_EQ(read(Type::Page16, 2), Sim::ValueReply(9, Type::Page16, 2, text));
    EXPECT_EQ(read(Type::Int, 20), Sim::AbsentReply(9, Type::Int, 20));
    write(Type::Real, 19, Sim::RealBytes(1.5f));

    // Row 4 has nothing yet; row 3 keeps what was written while it showed.
    write(Type::Int, 18, Sim::IntBytes(4));
    EXPECT_EQ(read(Type::Int, 19), Sim::AbsentReply(9, Type::Int, 19));
    EXPECT_EQ(read(Type::Real, 19), Sim::AbsentReply(9, Type::Real, 19));
    EXPECT_EQ(Sim::RealOf(index.Row(3, Type::Real, 19)), 1.5f);
    write(Type::Int, 18, Sim::IntBytes(3));
    EXPECT_EQ(read(Type::Real, 19), Sim::ValueReply(9, Type::Real, 19, Sim::RealBytes(1.5f)));
    write(Type::Int, 18, Sim::IntBytes(0));
    EXPECT_EQ(read(Type::Int, 19), Sim::ValueReply(9, Type::Int, 19, Sim::IntBytes(190)));

    // A refused write of the register selects nothing.
    device.RefuseWrites(Type::Int, 18);
    EXPECT_EQ(write(Type::Int, 18, Sim::IntBytes(3)), Sim::WriteReply(9, Type::Int, 18, false));
    EXPECT_EQ(index.Selected(), 0u);
}

}  // namespace
