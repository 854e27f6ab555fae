/*
 * Checks the tag device's wire format: how many value bytes each tag type carries, the byte layout
 * and checksum of a header, and which replies count as answers to a request.
 */
#include <gtest/gtest.h>

#include <vector>

#include "devices/tag/TagFrames.h"

namespace {

using namespace Linkora;

TEST(TagFrames, ValueLengthOfEachWireType)
{
    struct Case {
        TagType type;
        size_t length;
    } cases[] = {
        {tagBit, 1},     {tagByte, 1},      {tagInt, 4},       {tagFloat, 4},
        {tagPage16, 16}, {tagPage64, 64},   {tagPage512, 512}, {tagPage1024, 1024},
    };
    // The type is printed as its number, so a failing row can be found.
    for (const Case& c : cases)
        EXPECT_EQ(TagValueLength(c.type), c.length) << int(c.type);
}

TEST(TagFrames, ReadRequestBytesAreLittleEndianWithA16BitSum)
{
    TagHeader header{0x01020304u, tagInt, 0x80000005u};
    uint8_t frame[kHeaderSize + kChecksumSize];
    header.Put(frame);
    PutU16(frame + kHeaderSize, Checksum(frame, kHeaderSize));
    // The address 0x01020304 goes low byte first, then the command byte 0x02, then the tag
    // 0x80000005 low byte first, then the sum of those nine bytes, 4+3+2+1+2+5+0+0+0x80 = 0x91,
    // written low byte first as 0x91 0x00.
    const std::vector<uint8_t> expected = {0x04, 0x03, 0x02, 0x01, 0x02, 0x05, 0x00, 0x00, 0x80, 0x91, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(frame, frame + sizeof frame), expected);

    TagHeader back = TagHeader::Get(frame);
    EXPECT_EQ(back.address, header.address);
    EXPECT_EQ(back.command, header.command);
    EXPECT_EQ(back.tag, header.tag);
}

TEST(TagFrames, ChecksumWrapsAt16Bits)
{
    std::vector<uint8_t> bytes(1024, 0xFF);
    // 1024 bytes of 0xFF add up to 0x3FC00, of which only the low 16 bits, 0xFC00, remain; 300 of
    // them give 76500, which wraps to 10964.
    EXPECT_EQ(Checksum(bytes.data(), bytes.size()), uint16_t(1024 * 0xFF));
    bytes.assign(300, 0xFF);
    EXPECT_EQ(Checksum(bytes.data(), bytes.size()), uint16_t(300 * 0xFF % 0x10000));
    EXPECT_EQ(Checksum(bytes.data(), 0), 0);
}

// A reply must repeat the request's address, command and tag. The refused bit is the only
// difference allowed, and an address that differs only above its low byte still fails.
TEST(TagFrames, ReplyMatchesItsRequestWithOrWithoutTheRefusedBit)
{
    const TagHeader request{7, kWriteCommand + tagByte, 19};
    struct Case {
        TagHeader reply;
        bool matches;
    } cases[] = {
        {{7, kWriteCommand + tagByte, 19}, true},
        {{7, kRefusedBit | (kWriteCommand + tagByte), 19}, true},
        {{8, kWriteCommand + tagByte, 19}, false},
        {{7, kWriteCommand + tagByte, 20}, false},
        {{7, tagByte, 19}, false},
        {{7 + 0x100, kWriteCommand + tagByte, 19}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.reply.Matches(request), c.matches)
            << c.reply.address << " " << int(c.reply.command) << " " << c.reply.tag;
}

}  // namespace
