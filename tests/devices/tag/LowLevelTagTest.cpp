/*
 * Tests the tag protocol client against the simulated logger over a pseudo-terminal. It pins down
 * each request's bytes and the byte order of values. It covers absent tags, refused writes,
 * retries under injected faults and how those attempts feed the stream's quality figure, and it
 * covers stops, dropped lines and the trace log. The fixture adds one device at a fixed address
 * before it opens the stream and a tag object on it. Read and Write route each tag type to its own
 * call, so one loop can cover every type.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <thread>

#include "common/Cp1251.h"
#include "devices/LowLevelTagFactory.h"
#include "devices/StopScope.h"
#include "tests/devices/LineFixture.h"

namespace DeviceTests {
namespace {

using Linkora::ILowLevelTag;
using Linkora::LowLevelTagFactory;
using Sim::Bytes;
using Sim::Type;

// Four different bytes in both address and tag, so any byte-order slip changes the request bytes
// that the tests compare.
const uint32_t kAddress = 0x01020304;
const uint32_t kTag = 0x0A0B0C0D;

// Every byte a raw line must pass untouched: flow control characters, line
// ends, zero and the top bit.
Bytes AwkwardBytes(size_t length)
{
    // Byte i is pattern[i % 10] + i / 10, wrapping at 256. For example, i = 10 gives 0x12 and i =
    // 15 gives 0xFF + 1 = 0x00. Each ten-byte round is shifted by one, so a misplaced piece of a
    // long page shows.
    const uint8_t pattern[] = {0x11, 0x13, 0x0A, 0x0D, 0x00, 0xFF, 0x80, 0x7F, 0x03, 0x1A};
    Bytes bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = uint8_t(pattern[i % sizeof pattern] + i / sizeof pattern);
    return bytes;
}

class TagProtocol : public LineTest {
protected:
    // Members start in declaration order, so the device exists before the stream opens. A null
    // stream is only reported, and the tag object is still created on it.
    TagProtocol() : device_(logger_.AddDevice(kAddress)), stream_(OpenStream())
    {
        EXPECT_NE(stream_.Get(), nullptr);
        tag_ = LowLevelTagFactory::CreateInstance(stream_);
    }

    // Reads or writes the tag of `type` through the matching operation.
    bool Read(Type type, void* value, bool* valid)
    {
        // Page reads fill the raw buffer with the page length, so the caller must pass at least
        // that many bytes (1024 in the tests).
        switch (type) {
        case Type::Bit: return tag_->ReadBit(kAddress, kTag, static_cast<bool*>(value), valid);
        case Type::Byte: return tag_->ReadByte(kAddress, kTag, static_cast<uint8_t*>(value), valid);
        case Type::Int: return tag_->ReadInt(kAddress, kTag, static_cast<int*>(value), valid);
        case Type::Real: return tag_->ReadFloat(kAddress, kTag, static_cast<float*>(value), valid);
        case Type::Page16: return tag_->ReadPage16(kAddress, kTag, value, valid);
        case Type::Page64: return tag_->ReadPage64(kAddress, kTag, value, valid);
        case Type::Page512: return tag_->ReadPage512(kAddress, kTag, value, valid);
        case Type::Page1024: return tag_->ReadPage1024(kAddress, kTag, value, valid);
        }
        // Reached only for a value outside the enumeration.
        return false;
    }

    bool Write(Type type, const Bytes& value, bool* ok)
    {
        // Copies at most four bytes, so a one-byte Bit or Byte value is not overread; real is used
        // only in the Real case.
        float real;
        memcpy(&real, value.data(), std::min<size_t>(4, value.size()));
        switch (type) {
        case Type::Bit: return tag_->WriteBit(kAddress, kTag, value[0] != 0, ok);
        case Type::Byte: return tag_->WriteByte(kAddress, kTag, value[0], ok);
        case Type::Int: return tag_->WriteInt(kAddress, kTag, Sim::IntOf(value), ok);
        case Type::Real: return tag_->WriteFloat(kAddress, kTag, real, ok);
        // Page writes send value.data() as is, so value must be exactly the page length, which
        // AwkwardBytes(LengthOf(type)) gives.
        case Type::Page16: return tag_->WritePage16(kAddress, kTag, value.data(), ok);
        case Type::Page64: return tag_->WritePage64(kAddress, kTag, value.data(), ok);
        case Type::Page512: return tag_->WritePage512(kAddress, kTag, value.data(), ok);
        case Type::Page1024: return tag_->WritePage1024(kAddress, kTag, value.data(), ok);
        }
        return false;
    }

    Sim::Device& device_;
    InterfacePtr<IDataStream> stream_;
    InterfacePtr<ILowLevelTag> tag_;
};

const Type kAllTypes[] = {Type::Bit,   Type::Byte,   Type::Int,     Type::Real,
                          Type::Page16, Type::Page64, Type::Page512, Type::Page1024};

// For each type, the test writes a value, checks that the device holds it, then reads it back. A
// bit can hold only 0 or 1, so Bit uses {1}.
TEST_F(TagProtocol, RequestsAndValuesOfEveryTagType)
{
    for (Type type : kAllTypes) {
        SCOPED_TRACE(int(type));
        size_t length = Sim::LengthOf(type);
        Bytes value = AwkwardBytes(length);
        if (type == Type::Bit)
            value = {1};

        logger_.ClearLog();
        bool ok = false;
        EXPECT_TRUE(Write(type, value, &ok));
        EXPECT_TRUE(ok);
        EXPECT_EQ(device_.Get(type, kTag), value);

        uint8_t read[1024];
        // Prefilled with 0xEE so that bytes the read left unwritten show up in the comparison.
        memset(read, 0xEE, sizeof read);
        bool valid = false;
        EXPECT_TRUE(Read(type, read, &valid));
        EXPECT_TRUE(valid);
        if (type == Type::Bit)
            EXPECT_TRUE(*reinterpret_cast<bool*>(read));
        else
            EXPECT_EQ(Bytes(read, read + length), value);

        auto log = logger_.Log();
        // Exactly one write then one read, each byte-exact against the frame builders, so no
        // attempt was repeated.
        ASSERT_EQ(log.size(), 2u) << Log();
        EXPECT_EQ(log[0].request.raw, Sim::WriteRequest(kAddress, type, kTag, value));
        EXPECT_EQ(log[1].request.raw, Sim::ReadRequest(kAddress, type, kTag));
        EXPECT_EQ(tag_->GetLastStatus(), 0);
    }
    // Every byte sent started a valid request.
    EXPECT_EQ(logger_.DroppedBytes(), 0u);
}

TEST_F(TagProtocol, ExactBytesOfAReadAndAWrite)
{
    device_.SetInt(0, 6);
    int value = 0;
    ASSERT_TRUE(tag_->ReadInt(kAddress, 0, &value, nullptr));
    EXPECT_EQ(value, 6);
    ASSERT_TRUE(tag_->WriteFloat(kAddress, 2, 1.0f, nullptr));
    auto log = logger_.Log();
    ASSERT_EQ(log.size(), 2u);
    // Compared as hex text so that a failure prints the bytes: a read of integer tag 0, then a
    // write of 1.0 to real tag 2.
    EXPECT_EQ(Sim::Hex(log[0].request.raw), "04 03 02 01 02 00 00 00 00 0C 00");
    EXPECT_EQ(Sim::Hex(log[1].request.raw), "04 03 02 01 13 02 00 00 00 00 00 80 3F DE 00");
}

TEST_F(TagProtocol, IntegersAndRealsAreLittleEndian)
{
    // Raw bytes are stored directly, bypassing IntBytes. FE FF FF FF is -2 in two's complement,
    // and the real's bits are 0x42C80000, which is 100.0.
    device_.Set(Type::Int, 1, {0x78, 0x56, 0x34, 0x12});
    device_.Set(Type::Int, 2, {0xFE, 0xFF, 0xFF, 0xFF});
    device_.Set(Type::Real, 3, {0x00, 0x00, 0xC8, 0x42});
    int value = 0;
    EXPECT_TRUE(tag_->ReadInt(kAddress, 1, &value, nullptr));
    EXPECT_EQ(value, 0x12345678);
    EXPECT_TRUE(tag_->ReadInt(kAddress, 2, &value, nullptr));
    EXPECT_EQ(value, -2);
    float real = 0;
    EXPECT_TRUE(tag_->ReadFloat(kAddress, 3, &real, nullptr));
    EXPECT_EQ(real, 100.0f);
}

// An absent tag is no failure. The call returns true with valid false and the value zeroed after
// one attempt, which is one sample of one attempt, so quality is 100.
TEST_F(TagProtocol, AnAbsentTagReadsAsZeroWithOneAttempt)
{
    int value = 55;
    bool valid = true;
    EXPECT_TRUE(tag_->ReadInt(kAddress, 77, &value, &valid));
    EXPECT_FALSE(valid);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(tag_->GetLastStatus(), 0);
    ASSERT_EQ(logger_.RequestCount(), 1u);
    EXPECT_EQ(logger_.Log()[0].reply, Sim::AbsentReply(kAddress, Type::Int, 77));
    EXPECT_FLOAT_EQ(stream_->GetCommQuality(), 100.0f);
}

// A refusal set on the device and a one-shot injected refusal both complete with ok false and
// status 0, and neither is retried: two writes, two requests.
TEST_F(TagProtocol, ARefusedWriteCompletesWithOkFalse)
{
    device_.SetInt(5, 1);
    device_.RefuseWrites(Type::Int, 5);
    bool ok = true;
    EXPECT_TRUE(tag_->WriteInt(kAddress, 5, 2, &ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(device_.Int(5), 1);

    logger_.Inject(Sim::Fault::RefuseWrite);
    ok = true;
    EXPECT_TRUE(tag_->WriteByte(kAddress, 6, 2, &ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(tag_->GetLastStatus(), 0);
    EXPECT_EQ(logger_.RequestCount(), 2u) << Log();
}

struct FailureCase {
    Sim::Fault fault;
    int status;
    // A truncated reply that a loaded machine delivers after the time-out
    // lands in the next attempt, which then fails its checksum instead.
    int statusWhenLate;
    // Each attempt ends only at the time-out (nothing or half a reply comes),
    // so the case runs with short time-outs; a complete reply, even a wrong
    // one, ends its attempt at once and keeps the normal time-out, which a
    // busy machine does not miss.
    bool waitsForTheTimeOut;
};

// Each TEST_P below runs once for every FailureCase listed in the instantiation.
class TagFailures : public TagProtocol, public ::testing::WithParamInterface<FailureCase> {};

// Every attempt fails: 51 attempts, the status of the last, zeros, and one
// quality sample of 51.
TEST_P(TagFailures, EveryAttemptFailing)
{
    const bool waits = GetParam().waitsForTheTimeOut;
    if (waits)
        UseShortTimeouts();
    device_.SetInt(1, 9);
    logger_.Inject(GetParam().fault, Sim::Logger::kForever);

    int value = 9;
    bool valid = true;
    auto statusIsExpected = [this] {
        int status = tag_->GetLastStatus();
        return status == GetParam().status || status == GetParam().statusWhenLate;
    };
    EXPECT_FALSE(tag_->ReadInt(kAddress, 1, &value, &valid));
    EXPECT_FALSE(valid);
    EXPECT_EQ(value, 0);
    // When attempts end by time-out, a request may be logged after the client gave up, so some may
    // be missing from the log.
    const Attempts seen = waits ? Attempts::SomeMayBeDropped : Attempts::AllSeen;
    EXPECT_TRUE(statusIsExpected()) << tag_->GetLastStatus();
    ExpectAttemptsSeen(51, seen);
    // The quality figure is 100 times the samples over the summed attempts: one sample of 51
    // attempts gives 100/51.
    EXPECT_FLOAT_EQ(stream_->GetCommQuality(), 100.0f / 51.0f);

    logger_.ClearLog();
    bool ok = true;
    EXPECT_FALSE(tag_->WriteInt(kAddress, 1, 5, &ok));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(statusIsExpected()) << tag_->GetLastStatus();
    ExpectAttemptsSeen(51, seen);
    // Two samples of 51 attempts each give 200/102, which is still 100/51.
    EXPECT_FLOAT_EQ(stream_->GetCommQuality(), 100.0f / 51.0f) << "two samples of 51";
}

// One failed attempt, then the repetition succeeds.
TEST_P(TagFailures, OneAttemptFailing)
{
    device_.SetInt(1, 9);
    logger_.Inject(GetParam().fault);
    int value = 0;
    bool valid = false;
    EXPECT_TRUE(tag_->ReadInt(kAddress, 1, &value, &valid));
    EXPECT_TRUE(valid);
    EXPECT_EQ(value, 9);
    EXPECT_EQ(tag_->GetLastStatus(), 0);
    EXPECT_EQ(logger_.RequestCount(), 2u) << Log();
    // One sample of two attempts: 100 × 1 / 2 = 50.
    EXPECT_FLOAT_EQ(stream_->GetCommQuality(), 50.0f);
}

// A complete but wrong reply gives status 6, while silence or a cut reply gives 5. A late
// truncated reply may turn into 6, as the field explains.
INSTANTIATE_TEST_SUITE_P(Faults, TagFailures,
                         ::testing::Values(FailureCase{Sim::Fault::BadChecksum, 6, 6, false},
                                           FailureCase{Sim::Fault::WrongEcho, 6, 6, false},
                                           FailureCase{Sim::Fault::Truncated, 5, 6, true},
                                           FailureCase{Sim::Fault::Silence, 5, 5, true}));

TEST_F(TagProtocol, ADelayedReplyWithinTheTimeOutIsTaken)
{
    device_.SetInt(1, 4);
    // A 50 ms pause stays within the normal time-out, so the first reply is taken and one request
    // suffices.
    logger_.Inject(Sim::Fault::Delay, 1, 50);
    int value = 0;
    EXPECT_TRUE(tag_->ReadInt(kAddress, 1, &value, nullptr));
    EXPECT_EQ(value, 4);
    EXPECT_EQ(logger_.RequestCount(), 1u);
}

TEST_F(TagProtocol, AReplyLaterThanTheTimeOutIsRepeated)
{
    UseShortTimeouts();
    device_.SetInt(1, 4);
    // A 200 ms pause overruns the short time-outs, forcing at least one repeat.
    logger_.Inject(Sim::Fault::Delay, 1, 200);
    int value = 0;
    EXPECT_TRUE(tag_->ReadInt(kAddress, 1, &value, nullptr));
    EXPECT_EQ(value, 4);
    // Repeated: more than one attempt (whichever reply was finally taken).
    EXPECT_LT(stream_->GetCommQuality(), 100.0f) << Log();
    EXPECT_EQ(tag_->GetLastStatus(), 0);
}

TEST_F(TagProtocol, AnotherDevicesAnswerIsRejected)
{
    device_.SetInt(1, 4);
    // The neighbour holds a different value, so taking its answer would show as 5. Three rejected
    // replies plus one good one make four requests.
    logger_.AddDevice(kAddress + 1).SetInt(1, 5);
    logger_.Inject(Sim::Fault::WrongEcho, 3);
    int value = 0;
    EXPECT_TRUE(tag_->ReadInt(kAddress, 1, &value, nullptr));
    EXPECT_EQ(value, 4);
    EXPECT_EQ(logger_.RequestCount(), 4u);
}

TEST_F(TagProtocol, NoOpenStreamFailsAtOnceAndTouchesNothing)
{
    // With no stream, calls fail with status 3, leave every output untouched and send nothing.
    InterfacePtr<ILowLevelTag> loose(LowLevelTagFactory::CreateInstance(nullptr));
    EXPECT_EQ(loose->GetStream(), nullptr);
    int value = 77;
    bool valid = true;
    EXPECT_FALSE(loose->ReadInt(kAddress, 0, &value, &valid));
    EXPECT_EQ(value, 77);
    EXPECT_TRUE(valid);
    EXPECT_EQ(loose->GetLastStatus(), 3);
    bool ok = true;
    EXPECT_FALSE(loose->WriteInt(kAddress, 0, 1, &ok));
    EXPECT_TRUE(ok);

    // A stream whose port could not be reopened.
    std::filesystem::remove(Common::GetPortsFolder() + "/" + kPort);
    // With the link removed, the probe's reopen fails, leaving the stream closed; the later page
    // read must then fail without a request, and with no samples the quality is 0.
    stream_->Probe(kAddress);
    ASSERT_FALSE(stream_->IsOpen());
    uint8_t page[16] = {9};
    EXPECT_FALSE(tag_->ReadPage16(kAddress, 0, page, &valid));
    EXPECT_EQ(page[0], 9);
    EXPECT_EQ(tag_->GetLastStatus(), 3);
    EXPECT_EQ(logger_.RequestCount(), 0u) << Log();
    EXPECT_EQ(stream_->GetCommQuality(), 0.0f);
}

TEST_F(TagProtocol, ADroppedLineFailsWithoutWaitingForTimeOuts)
{
    // Long time-outs, so that waiting for one would exceed kWithoutTheTimeOut. The first read is
    // answered and the line hangs up on the second.
    Linkora::StreamFactory::SetTimeouts(kLongTimeoutMs, 0);
    device_.SetInt(1, 4);
    logger_.DropLineAfter(1);
    int value = 0;
    EXPECT_TRUE(tag_->ReadInt(kAddress, 1, &value, nullptr));
    auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(tag_->ReadInt(kAddress, 1, &value, nullptr));
    EXPECT_TRUE(tag_->GetLastStatus() == 4 || tag_->GetLastStatus() == 5) << tag_->GetLastStatus();
    EXPECT_LT(std::chrono::steady_clock::now() - started, kWithoutTheTimeOut);
}

// A thread asked to stop sends nothing more: no request starts, whatever the
// retries left. The stop is the thread's own; another thread's requests go on.
TEST_F(TagProtocol, AStoppedThreadSendsNoRequest)
{
    device_.SetInt(1, 4);
    // Already set when the scope begins, so the stop applies from the first call: nothing is sent,
    // the value is zeroed and the status is the stopped one.
    std::atomic<bool> stop{true};
    {
        Linkora::StopScope scope(&stop);
        int value = 9;
        bool valid = true;
        EXPECT_FALSE(tag_->ReadInt(kAddress, 1, &value, &valid));
        EXPECT_EQ(value, 0);
        EXPECT_FALSE(valid);
        EXPECT_EQ(tag_->GetLastStatus(), Linkora::tagStatusStopped);
        bool ok = true;
        EXPECT_FALSE(tag_->WriteInt(kAddress, 1, 5, &ok));
        EXPECT_FALSE(ok);
        EXPECT_EQ(logger_.RequestCount(), 0u) << Log();

        // This thread has no StopScope, so its read goes through: the log then holds exactly that
        // one request.
        std::thread other([&] {
            int read = 0;
            EXPECT_TRUE(tag_->ReadInt(kAddress, 1, &read, nullptr));
            EXPECT_EQ(read, 4);
        });
        other.join();
        EXPECT_EQ(logger_.RequestCount(), 1u) << Log();
    }
    int value = 0;
    EXPECT_TRUE(tag_->ReadInt(kAddress, 1, &value, nullptr)) << "the scope is over";
    EXPECT_EQ(value, 4);
}

// A stop while a request waits on a silent line: the request ends after the
// attempt in progress, not after the retries.
TEST_F(TagProtocol, AStopEndsARequestAfterTheAttemptInProgress)
{
    logger_.Inject(Sim::Fault::Silence, Sim::Logger::kForever);
    std::atomic<bool> stop{false};
    auto read = std::async(std::launch::async, [&] {
        Linkora::StopScope scope(&stop);
        int value = 0;
        return tag_->ReadInt(kAddress, 1, &value, nullptr);
    });
    // Returns the request count seen when the stop was set, used to check that no further attempt
    // started.
    const size_t seen = StopAtSilence(stop);
    EXPECT_FALSE(read.get());
    ExpectEndedAfterTheAttemptInProgress(seen);
    EXPECT_EQ(tag_->GetLastStatus(), Linkora::tagStatusShortRead);
}

TEST_F(TagProtocol, EachObjectReopensTheTraceLog)
{
    InterfacePtr<ILowLevelTag> second(LowLevelTagFactory::CreateInstance(nullptr));
    std::string log = TestSupport::ReadFile(folder_.File("Norvath/LowLevelTag.log"));
    std::string closing = Common::Utf8ToCp1251("Файл трассировки закрыт.\n");
    // Counts occurrences by restarting the search one past each hit.
    auto count = [&log](const std::string& text) {
        size_t found = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++found;
        return found;
    };
    EXPECT_EQ(count(Common::Utf8ToCp1251("LowLevelTag файл трассировки ().")), 2u) << log;
    EXPECT_EQ(count(closing), 1u) << log;
    EXPECT_EQ(log.rfind(closing), log.find(closing));
    // The single closing line lies before the last opening header, so the log was closed and then
    // reopened for the second object.
    EXPECT_LT(log.find(closing), log.rfind(Common::Utf8ToCp1251("LowLevelTag файл")));
}

}  // namespace
}  // namespace DeviceTests
