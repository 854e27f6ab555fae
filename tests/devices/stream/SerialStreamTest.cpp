#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <vector>

#include "devices/LowLevelTagFactory.h"
#include "devices/StopScope.h"
#include "tests/devices/LineFixture.h"
#include "tests/support/WithoutAccessOverride.h"

namespace DeviceTests {
namespace {

using Linkora::StreamFactory;

speed_t LineSpeed(IDataStream* stream)
{
    struct termios line {};
    EXPECT_EQ(tcgetattr(stream->GetHandle(), &line), 0);
    return cfgetospeed(&line);
}

class SerialStream : public LineTest {};

TEST_F(SerialStream, OnlyPortNamesAndLinkedTerminalsOpen)
{
    std::string ports = Common::GetPortsFolder();
    std::ofstream(ports + "/FILE") << "not a terminal";
    std::filesystem::create_symlink("/dev/null", ports + "/NULL");
    std::filesystem::create_symlink("/dev/zero", ports + "/ZERO");
    std::filesystem::create_symlink(logger_.Path(), folder_.File("outside"));

    const char* refused[] = {
        "", "../SIM1", "ports/SIM1", "/dev/ptmx", "SIM1 ", ".", "..", "COM0", "COM", "COMX1", "COM1234",
        "TTY1", "FILE", "NULL", "ZERO", "MISSING", "../../outside",
    };
    for (const char* name : refused) {
        InterfacePtr<IDataStream> stream(StreamFactory::CreateCOMPortInstance(name, kBaudRate));
        EXPECT_EQ(stream.Get(), nullptr) << name;
    }
    EXPECT_EQ(StreamFactory::CreateCOMPortInstance(nullptr, kBaudRate), nullptr);
    // A real serial port name is accepted but leads only to its own device,
    // which this machine may or may not have.
    InterfacePtr<IDataStream> linked(OpenStream());
    ASSERT_NE(linked.Get(), nullptr);
    EXPECT_TRUE(linked->IsOpen());
    EXPECT_EQ(linked->GetLastError(), 0);
}

// Why a port could not be opened reaches the caller of the factory: a port the
// user may not open is told apart from every other failure.
TEST_F(SerialStream, APortTheUserMayNotOpenIsToldApart)
{
    struct stat before {};
    ASSERT_EQ(stat(logger_.Path().c_str(), &before), 0);
    struct Case {
        const char* what;
        const char* port;
        mode_t mode;
        uint16_t status;
    };
    const Case cases[] = {
        {"no permission", kPort, 0, Linkora::streamAccessDenied},
        {"read only", kPort, 0400, Linkora::streamAccessDenied},
        {"opened", kPort, before.st_mode & 07777, Linkora::streamOk},
        {"no such port", "USB7", before.st_mode & 07777, Linkora::streamOpenFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(chmod(logger_.Path().c_str(), c.mode), 0);
        TestSupport::WithoutAccessOverride asOrdinaryUser;
        InterfacePtr<IDataStream> stream(OpenStream(c.port));
        EXPECT_EQ(stream.Get() != nullptr, c.status == Linkora::streamOk);
        EXPECT_EQ(StreamFactory::GetLastOpenStatus(), c.status);
    }
    std::thread other([] { EXPECT_EQ(StreamFactory::GetLastOpenStatus(), Linkora::streamOk) << "kept per thread"; });
    other.join();
}

// Counts how often a file was closed after being opened for writing.
class WritingOpens {
public:
    explicit WritingOpens(const char* path) : events_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        watching_ = events_ >= 0 && inotify_add_watch(events_, path, IN_CLOSE_WRITE) >= 0;
    }
    ~WritingOpens() { close(events_); }

    bool Watching() const { return watching_; }
    // The count since the last call.
    int Take()
    {
        int count = 0;
        alignas(struct inotify_event) char buffer[4096];
        struct pollfd ready = {events_, POLLIN, 0};
        while (poll(&ready, 1, 0) > 0) {
            ssize_t length = read(events_, buffer, sizeof buffer);
            if (length <= 0)
                break;
            for (char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const struct inotify_event*>(at);
                count += (event->mask & IN_CLOSE_WRITE) != 0;
                at += sizeof *event + event->len;
            }
        }
        return count;
    }

private:
    int events_;
    bool watching_ = false;
};

// Opening a device may act on it (a watchdog arms on open), so a linked device
// that is not a terminal is refused before it is opened. /dev/full stands for
// such a device: anyone may write it, and nothing else on the machine does.
// The stream opens for reading and writing only, so an open of it shows as a
// close after writing; looking at the node alone is no open of the device
// (older kernels report that as an open too, but never as one for writing).
TEST_F(SerialStream, ALinkedDeviceThatIsNoTerminalIsNeverOpened)
{
    const char* target = "/dev/full";
    std::filesystem::create_symlink(target, Common::GetPortsFolder() + "/FULL");
    WritingOpens opens(target);
    ASSERT_TRUE(opens.Watching());
    close(open(target, O_WRONLY | O_CLOEXEC));
    ASSERT_EQ(opens.Take(), 1);

    InterfacePtr<IDataStream> stream(StreamFactory::CreateCOMPortInstance("FULL", kBaudRate));
    EXPECT_EQ(stream.Get(), nullptr);
    EXPECT_EQ(opens.Take(), 0);
}

TEST_F(SerialStream, SameNameSharesTheStreamAndTheNewRateWaitsForProbe)
{
    logger_.AddDevice(1).SetInt(0, 3);
    InterfacePtr<IDataStream> first(OpenStream());
    ASSERT_NE(first.Get(), nullptr);
    EXPECT_EQ(first->GetBaudRate(), kBaudRate);
    EXPECT_EQ(LineSpeed(first), speed_t(B9600));

    InterfacePtr<IDataStream> second(StreamFactory::CreateCOMPortInstance(kPort, 19200));
    EXPECT_EQ(second.Get(), first.Get());
    EXPECT_EQ(first->GetBaudRate(), 19200);
    EXPECT_EQ(LineSpeed(first), speed_t(B9600));

    EXPECT_TRUE(first->Probe(1));
    EXPECT_EQ(LineSpeed(first), speed_t(B19200));
}

TEST_F(SerialStream, ThePortIsHeldExclusively)
{
    logger_.LinkAs(Common::GetPortsFolder(), "sim1");
    InterfacePtr<IDataStream> upper(OpenStream("SIM1"));
    ASSERT_NE(upper.Get(), nullptr);
    // Another name is another key, but the port is already held.
    EXPECT_EQ(StreamFactory::CreateCOMPortInstance("sim1", kBaudRate), nullptr);
    upper = nullptr;
    InterfacePtr<IDataStream> lower(OpenStream("sim1"));
    EXPECT_NE(lower.Get(), nullptr);
}

TEST_F(SerialStream, LastReleaseClosesThePortAndTheNextRequestReopensIt)
{
    InterfacePtr<IDataStream> stream(OpenStream());
    ASSERT_NE(stream.Get(), nullptr);
    IDataStream* old = stream.Get();
    // Held by a tag object as well: the stream lives until both let go.
    InterfacePtr<Linkora::ILowLevelTag> tag(Linkora::LowLevelTagFactory::CreateInstance(stream));
    stream = nullptr;
    EXPECT_TRUE(tag->GetStream()->IsOpen());
    EXPECT_EQ(InterfacePtr<IDataStream>(OpenStream()).Get(), old);
    tag = nullptr;

    // Reopening works also for an ordinary user only when the exclusive hold
    // was released before the close.
    InterfacePtr<IDataStream> again(OpenStream());
    ASSERT_NE(again.Get(), nullptr);
    EXPECT_TRUE(again->IsOpen());
}

TEST_F(SerialStream, ReadWaitsForTheTimeOutAndReportsWhatArrived)
{
    UseShortTimeouts();
    InterfacePtr<IDataStream> stream(OpenStream());
    ASSERT_NE(stream.Get(), nullptr);
    uint8_t buffer[16];
    unsigned got = 99;
    EXPECT_TRUE(stream->Read(buffer, sizeof buffer, &got));
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(stream->BytesInQueue(), 0);

    // Half a request: the logger waits for the rest and answers nothing.
    const uint8_t half[5] = {1, 0, 0, 0, 2};
    unsigned put = 0;
    EXPECT_TRUE(stream->Write(half, sizeof half, &put));
    EXPECT_EQ(put, 5u);
    stream->Purge();
    EXPECT_EQ(stream->GetLastError(), 0);
}

TEST_F(SerialStream, ADroppedLineFailsAtOnce)
{
    Linkora::StreamFactory::SetTimeouts(kLongTimeoutMs, 0);
    logger_.AddDevice(1).SetInt(0, 3);
    logger_.DropLineAfter(0);
    InterfacePtr<IDataStream> stream(OpenStream());
    ASSERT_NE(stream.Get(), nullptr);
    const auto request = Sim::ReadRequest(1, Sim::Type::Int, 0);
    unsigned count = 0;
    stream->Write(request.data(), unsigned(request.size()), &count);
    uint8_t reply[15];
    auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(stream->Read(reply, sizeof reply, &count) && count == sizeof reply);
    EXPECT_LT(std::chrono::steady_clock::now() - started, kWithoutTheTimeOut);
}

TEST_F(SerialStream, ProbeAsksForTheDeviceTypeWithThreeRetries)
{
    logger_.AddDevice(12).SetInt(0, 3);
    InterfacePtr<IDataStream> stream(OpenStream());
    ASSERT_NE(stream.Get(), nullptr);

    EXPECT_TRUE(stream->Probe(12));
    EXPECT_EQ(logger_.RequestCount(), 1u) << Log();
    EXPECT_EQ(logger_.Log()[0].request.raw, Sim::ReadRequest(12, Sim::Type::Int, 0));

    // A device without the type tag answers, but is not taken.
    logger_.AddDevice(13);
    logger_.ClearLog();
    EXPECT_FALSE(stream->Probe(13, Linkora::probeTagProtocol));
    EXPECT_EQ(logger_.RequestCount(), 1u) << Log();

    UseShortTimeouts();
    logger_.ClearLog();
    EXPECT_FALSE(stream->Probe(14));
    ExpectAttemptsSeen(4, Attempts::SomeMayBeDropped);
    EXPECT_FLOAT_EQ(stream->GetCommQuality(), 300.0f / 6.0f) << "samples of 1, 1 and 4 attempts";
    EXPECT_TRUE(stream->IsOpen());
}

// A stop while the probe waits on a silent port ends it after the attempt in
// progress, not after its four attempts.
TEST_F(SerialStream, AStopEndsAProbeAfterTheAttemptInProgress)
{
    InterfacePtr<IDataStream> stream(OpenStream());
    ASSERT_NE(stream.Get(), nullptr);
    std::atomic<bool> stop{false};
    auto probe = std::async(std::launch::async, [&] {
        Linkora::StopScope scope(&stop);
        return stream->Probe(14);
    });
    const size_t seen = StopAtSilence(stop);
    EXPECT_FALSE(probe.get());
    ExpectEndedAfterTheAttemptInProgress(seen);
    EXPECT_TRUE(stream->IsOpen());
}

TEST_F(SerialStream, ProbeOfOtherProtocolsFindsNothingButReopens)
{
    logger_.AddDevice(1).SetInt(0, 3);
    InterfacePtr<IDataStream> stream(OpenStream());
    ASSERT_NE(stream.Get(), nullptr);
    EXPECT_FALSE(stream->Probe(1, Linkora::probeModBus));
    EXPECT_FALSE(stream->Probe(1, 7));
    EXPECT_EQ(logger_.RequestCount(), 0u) << Log();
    EXPECT_TRUE(stream->IsOpen());
}

TEST_F(SerialStream, AFailedReopenLeavesTheStreamClosed)
{
    logger_.AddDevice(1).SetInt(0, 3);
    InterfacePtr<IDataStream> stream(OpenStream());
    ASSERT_NE(stream.Get(), nullptr);
    std::filesystem::remove(Common::GetPortsFolder() + "/" + kPort);

    EXPECT_FALSE(stream->Probe(1));
    EXPECT_FALSE(stream->IsOpen());
    EXPECT_EQ(stream->GetHandle(), -1);
    EXPECT_EQ(stream->GetLastError(), Linkora::streamOpenFailed);

    uint8_t byte = 0;
    unsigned count = 1;
    EXPECT_FALSE(stream->Read(&byte, 1, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(stream->GetLastError(), Linkora::streamClosed);
    EXPECT_FALSE(stream->Write(&byte, 1, &count));

    // The port is back, but a closed stream is not probed again.
    logger_.LinkAs(Common::GetPortsFolder(), kPort);
    EXPECT_FALSE(stream->Probe(1));
    EXPECT_EQ(logger_.RequestCount(), 0u) << Log();
}

TEST_F(SerialStream, QualityCountsAttemptsOverTheLastTwentyRequests)
{
    logger_.AddDevice(1).SetInt(0, 3);
    InterfacePtr<IDataStream> stream(OpenStream());
    ASSERT_NE(stream.Get(), nullptr);
    EXPECT_EQ(stream->GetCommQuality(), 0.0f);

    InterfacePtr<Linkora::ILowLevelTag> tag(Linkora::LowLevelTagFactory::CreateInstance(stream));
    int value = 0;
    for (int i = 0; i < 25; ++i)
        ASSERT_TRUE(tag->ReadInt(1, 0, &value, nullptr));
    EXPECT_FLOAT_EQ(stream->GetCommQuality(), 100.0f);

    logger_.Inject(Sim::Fault::BadChecksum, 20);
    ASSERT_TRUE(tag->ReadInt(1, 0, &value, nullptr));
    // 19 ones and one 21: 20 samples over a sum of 40.
    EXPECT_FLOAT_EQ(stream->GetCommQuality(), 50.0f);
}

// Streams created and released on several threads at once: a hit never hands
// out a stream that is being destroyed, and the registry ends up empty.
TEST_F(SerialStream, RegistryHoldsUnderConcurrentUse)
{
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                InterfacePtr<IDataStream> stream(OpenStream());
                if (!stream || !stream->IsOpen())
                    ++failures;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    InterfacePtr<IDataStream> stream(OpenStream());
    ASSERT_NE(stream.Get(), nullptr);
    EXPECT_EQ(dynamic_cast<Common::RefImpl*>(stream.Get())->RefCount(), 1);
}

}  // namespace
}  // namespace DeviceTests
