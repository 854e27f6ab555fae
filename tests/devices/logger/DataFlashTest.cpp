/*
 * Tests the data-flash feature of a simulated device at address 77. Each test first gives the
 * device a frame size and a flash image, and sometimes overrides the frame count in int tag 2 or
 * the size in int tag 3. Binding then probes the device and fixes its geometry. A whole-frame read
 * or write is one page request of the frame's size. A split one is a run of 64-byte page requests.
 * Frames out of range, and geometries the device reports wrongly, must send no request at all.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "devices/IDeviceDataFlash.h"
#include "tests/devices/LineFixture.h"

namespace DeviceTests {
namespace {

using Linkora::IDeviceDataFlash;
using Sim::Bytes;
using Sim::Type;
using Strings = std::vector<std::string>;

const uint32_t kAddress = 77;

Bytes Pattern(size_t size)
{
    // Bytes vary with position, so a frame taken from the wrong offset shows up in the comparison.
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t((i * 31) ^ (i >> 8));
    return bytes;
}

std::string FlashTag(const char* type, uint32_t index)
{
    char text[48];
    // Request tags carry the top bit plus the index, so frame 3 of 512 bytes is asked as "page512
    // 80000003".
    snprintf(text, sizeof text, "%s %08X", type, 0x80000000u + index);
    return text;
}

class DataFlash : public LineTest {
protected:
    DataFlash() : sim_(AddDevice(kAddress)), stream_(OpenStream()) {}

    IDeviceDataFlash* Bind() { return BindFeature<IDeviceDataFlash>(stream_, kAddress, Linkora::optDataflash); }

    Sim::Device& sim_;
    InterfacePtr<IDataStream> stream_;
};

TEST_F(DataFlash, ReadsWholeFramesAndPiecesWithTheirTagNumbers)
{
    for (int frameSize : {64, 512, 1024}) {
        SCOPED_TRACE(frameSize);
        const int frames = 5;
        Bytes image = Pattern(size_t(frameSize) * frames);
        sim_.SetDataFlash(frameSize, image);
        // The feature holds its device, so both references must go before the registry forgets the
        // device and the next Bind probes it again.
        option_ = nullptr;
        device_ = nullptr;  // probed anew with this geometry
        IDeviceDataFlash* flash = Bind();
        ASSERT_NE(flash, nullptr);
        EXPECT_EQ(flash->GetFrameCount(), frames);
        EXPECT_EQ(flash->GetFrameSize(), frameSize);
        EXPECT_FALSE(flash->ReservedOperation());
        logger_.ClearLog();

        const char* page = frameSize == 64 ? "page64" : frameSize == 512 ? "page512" : "page1024";
        Bytes buffer(size_t(frameSize), 0xEE);
        ASSERT_TRUE(flash->ReadFrame(3, buffer.data(), false));
        EXPECT_EQ(buffer, Bytes(image.begin() + 3 * frameSize, image.begin() + 4 * frameSize));
        EXPECT_EQ(logger_.Requests(), Strings({"R " + FlashTag(page, 3)}));

        logger_.ClearLog();
        std::fill(buffer.begin(), buffer.end(), 0xEE);
        ASSERT_TRUE(flash->ReadFrame(4, buffer.data(), true));
        EXPECT_EQ(buffer, Bytes(image.begin() + 4 * frameSize, image.end()));
        // A split read is made of 64-byte pieces numbered across the whole image. For example,
        // frame 4 of 512 bytes has 8 pieces and is asked as page64 tags 32 to 39.
        uint32_t pieces = uint32_t(frameSize / 64);
        Strings expected;
        for (uint32_t piece = 0; piece < pieces; ++piece)
            expected.push_back("R " + FlashTag("page64", 4 * pieces + piece));
        EXPECT_EQ(logger_.Requests(), expected);
        EXPECT_EQ(flash->GetLastStatus(), 0);
    }
}

TEST_F(DataFlash, AFrameBeyondTheCountIsNotAsked)
{
    sim_.SetDataFlash(512, Pattern(512 * 1000));
    IDeviceDataFlash* flash = Bind();
    ASSERT_NE(flash, nullptr);
    Bytes buffer(512);
    // Frames 0 to 999 exist. The last one is read to show that the bound itself is right.
    EXPECT_TRUE(flash->ReadFrame(999, buffer.data(), false));
    logger_.ClearLog();
    // Index 1000 and 0xFFFFFFFF are rejected before any request, for reads and writes alike.
    EXPECT_FALSE(flash->ReadFrame(1000, buffer.data(), false));
    EXPECT_FALSE(flash->ReadFrame(0xFFFFFFFF, buffer.data(), true));
    EXPECT_FALSE(flash->WriteFrame(1000, buffer.data(), true));
    EXPECT_EQ(logger_.RequestCount(), 0u) << Log();
}

TEST_F(DataFlash, TheGeometryIsKeptFromBinding)
{
    sim_.SetDataFlash(512, Pattern(512 * 4));
    IDeviceDataFlash* flash = Bind();
    ASSERT_NE(flash, nullptr);
    // Tag 2 is the frame count, but changing it after binding leaves the bound count of 4 in
    // force, so frame 3 still reads.
    sim_.SetInt(2, 2);
    EXPECT_EQ(flash->GetFrameCount(), 2);
    Bytes buffer(512);
    EXPECT_TRUE(flash->ReadFrame(3, buffer.data(), false));
}

TEST_F(DataFlash, ASplitReadStopsAtTheFirstMissingPiece)
{
    // Three frames claimed, but the image ends after two pieces of the third.
    sim_.SetDataFlash(512, Pattern(512 * 2 + 128));
    // The count of 3 claims a third frame that has only 128 of its 512 bytes, which is two 64-byte
    // pieces.
    sim_.SetInt(2, 3);
    IDeviceDataFlash* flash = Bind();
    ASSERT_NE(flash, nullptr);
    Bytes buffer(512, 0xEE);
    // The split read asks pieces 16 and 17, which succeed, then piece 18, which fails. That makes
    // three requests, and the read stops there.
    EXPECT_FALSE(flash->ReadFrame(2, buffer.data(), true));
    EXPECT_EQ(logger_.RequestCount(), 3u) << Log();
    Bytes image = sim_.DataFlash();
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 128), Bytes(image.begin() + 1024, image.end()));
    // The failed piece's 64 bytes come back zeroed. The five pieces never asked keep their 0xEE
    // fill.
    EXPECT_EQ(Bytes(buffer.begin() + 128, buffer.begin() + 192), Bytes(64, 0));
    EXPECT_EQ(Bytes(buffer.begin() + 192, buffer.end()), Bytes(320, 0xEE));
}

TEST_F(DataFlash, WritesWholeFramesAndPieces)
{
    // The image holds three whole frames, 3072 bytes, plus five 64-byte pieces of a fourth, while
    // tag 2 claims 4 frames.
    sim_.SetDataFlash(1024, Bytes(1024 * 3 + 64 * 5));
    sim_.SetInt(2, 4);
    IDeviceDataFlash* flash = Bind();
    ASSERT_NE(flash, nullptr);
    Bytes frame = Pattern(1024);
    EXPECT_TRUE(flash->WriteFrame(1, frame.data(), false));
    EXPECT_TRUE(flash->WriteFrame(2, frame.data(), true));
    Bytes image = sim_.DataFlash();
    EXPECT_EQ(Bytes(image.begin() + 1024, image.begin() + 2048), frame);
    EXPECT_EQ(Bytes(image.begin() + 2048, image.begin() + 3072), frame);
    // One request for the whole frame 1, plus 1024 / 64 = 16 for the split frame 2, gives 17.
    EXPECT_EQ(logger_.RequestCount(), 17u);

    // The device refuses the sixth piece of frame 3: the write stops there.
    logger_.ClearLog();
    // Frame 3 starts at byte 3072, where only five pieces exist. The sixth write is refused and
    // ends the call with false, which makes six requests.
    EXPECT_FALSE(flash->WriteFrame(3, frame.data(), true));
    EXPECT_EQ(logger_.RequestCount(), 6u) << Log();
    // A refusal leaves the line status at 0.
    EXPECT_EQ(flash->GetLastStatus(), 0);
}

// One frame size and frame count for the device to report in tags 3 and 2.
struct Geometry {
    int frameSize;
    int frameCount;
};

class BadGeometry : public DataFlash, public ::testing::WithParamInterface<Geometry> {};

// A geometry the device reports wrong binds, but no frame is ever asked for
// and nothing is sized by it.
TEST_P(BadGeometry, FailsCleanly)
{
    // No image is set here, so only these two tags describe the flash.
    sim_.SetInt(2, GetParam().frameCount);
    sim_.SetInt(3, GetParam().frameSize);
    IDeviceDataFlash* flash = Bind();
    ASSERT_NE(flash, nullptr);
    Bytes buffer(1024);
    EXPECT_FALSE(flash->ReadFrame(0, buffer.data(), false));
    EXPECT_FALSE(flash->ReadFrame(1, buffer.data(), true));
    EXPECT_FALSE(flash->WriteFrame(0, buffer.data(), true));
    EXPECT_EQ(logger_.RequestCount(), 0u) << Log();
    EXPECT_GE(flash->GetFrameCount(), 0);
    int size = flash->GetFrameSize();
    EXPECT_TRUE(size == 0 || size == GetParam().frameSize);
    // Whatever size was reported, GetFrameSize gives either the reported size or 0, and never a
    // size other than 64, 512 or 1024.
    EXPECT_TRUE(size == 0 || size == 64 || size == 512 || size == 1024) << size;
}

// The cases cover sizes outside 64, 512 and 1024, negative or huge sizes, counts of zero or below,
// and counts whose product with the size passes the int range.
INSTANTIATE_TEST_SUITE_P(Reported, BadGeometry,
                         ::testing::Values(Geometry{16, 8}, Geometry{100, 8}, Geometry{-512, 8},
                                           Geometry{0x40000000, 8}, Geometry{512, 0}, Geometry{512, -1},
                                           Geometry{1024, 0x7FFFFFFF}, Geometry{64, int(0x80000000u)}));

TEST_F(DataFlash, NoFlashNoFeature)
{
    // Only the journal tag is seeded. Tag 2 is absent, so the device exists without the data-flash
    // option.
    sim_.SetInt(1, 0);
    InterfacePtr<IDevice> device(Linkora::DeviceFactory::CreateInstance(kAddress, stream_));
    ASSERT_NE(device.Get(), nullptr);
    EXPECT_TRUE(device->IsSupported(Linkora::optJournal));
    EXPECT_EQ(device->GetOption(Linkora::optDataflash), nullptr);
}

}  // namespace
}  // namespace DeviceTests
