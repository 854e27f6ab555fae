#include "tests/devices/logger/FeatureTable.h"

#include <atomic>
#include <sstream>
#include <thread>

namespace DeviceTests {

Sim::Bytes Frame(const std::string& hex)
{
    std::istringstream in(hex);
    Sim::Bytes bytes;
    unsigned byte = 0;
    while (in >> std::hex >> byte)
        bytes.push_back(uint8_t(byte));
    return bytes;
}

void FeatureTest::Reset(const std::vector<TagValue>& tags)
{
    logger_.RemoveDevice(kFeatureAddress);
    Sim::Device& device = AddDevice(kFeatureAddress, type_);
    std::vector<TagValue> all = capabilities_;
    all.insert(all.end(), tags.begin(), tags.end());
    for (const TagValue& tag : all) {
        if (tag.value.empty())
            device.Remove(tag.type, tag.number);
        else
            device.Set(tag.type, tag.number, tag.value);
        if (tag.refused)
            device.RefuseWrites(tag.type, tag.number);
    }
    logger_.ClearLog();
}

void FeatureTest::Silence()
{
    // Each attempt's purge drops a request the kernel has not yet handed to
    // the logger; a busy machine was seen to hand none of 51 attempts over
    // within 2 ms each. A request is lost only if all of its attempts are.
    Linkora::StreamFactory::SetTimeouts(20, 0);
    logger_.Inject(Sim::Fault::Silence, Sim::Logger::kForever);
}

void FeatureTest::Speak()
{
    logger_.ClearFaults();
    Linkora::StreamFactory::SetTimeouts(kTimeoutMs, 0);
}

void FeatureTest::Check(const std::vector<Sim::Bytes>& requests, bool silent)
{
    std::vector<std::string> expected;
    for (const Sim::Bytes& request : requests)
        expected.push_back(Sim::Hex(request));
    // An unanswered request may reach the log just after the master gave up.
    size_t count = logger_.RequestCount();
    while (silent && logger_.WaitForRequests(count + 1, 50) > count)
        count = logger_.RequestCount();
    // Unanswered, each request goes out once per attempt; the next attempt's
    // purge may take a repeat off the line before the logger saw it.
    std::vector<std::string> sent;
    size_t repeats = 0;
    for (const Sim::Exchange& exchange : logger_.Log()) {
        std::string frame = Sim::Hex(exchange.request.raw);
        if (silent && !sent.empty() && sent.back() == frame) {
            EXPECT_LT(++repeats, size_t(kAttemptsPerRequest)) << frame;
            continue;
        }
        repeats = 0;
        sent.push_back(frame);
    }
    EXPECT_EQ(sent, expected) << Log();
}

void FeatureTest::WhileBusy(const std::function<void()>& operation, int times)
{
    logger_.ClearLog();
    std::atomic<bool> stop{false};
    std::atomic<int> asked{0};
    std::thread other([&] {
        while (!stop) {
            device_->GetDeviceType();
            ++asked;
        }
    });
    for (int i = 0; i < times; ++i) {
        int before = asked;
        while (asked == before)
            std::this_thread::yield();
        operation();
    }
    stop = true;
    other.join();
}

bool FeatureTest::AlwaysFollowedBy(const Sim::Bytes& first, const Sim::Bytes& second)
{
    std::vector<Sim::Exchange> log = logger_.Log();
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i].request.raw == first && (i + 1 == log.size() || log[i + 1].request.raw != second))
            return false;
    }
    return true;
}

}  // namespace DeviceTests
