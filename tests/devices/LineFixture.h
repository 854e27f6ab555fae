#pragma once
// A simulated logger behind the port name "SIM1" in a user data folder of the
// test's own, and line time-outs short enough that faults cost little.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "common/InterfacePtr.h"
#include "common/Paths.h"
#include "devices/DeviceFactory.h"
#include "devices/IDataStream.h"
#include "devices/StreamFactory.h"
#include "tests/devices/sim/SimLogger.h"
#include "tests/support/TempFolder.h"

namespace DeviceTests {

using Common::InterfacePtr;
using Linkora::IDataStream;
using Linkora::IDevice;

// Long enough that a loaded machine never misses a reply, which arrives in
// well under a millisecond; only tests that provoke a time-out wait for it.
const unsigned kTimeoutMs = 1000;
// For tests that make every attempt time out.
const unsigned kShortTimeoutMs = 30;
// For tests showing that a failure comes without waiting for the time-out: a
// call that waited for it would take minutes, a busy machine's delays never.
const unsigned kLongTimeoutMs = 180000;
const auto kWithoutTheTimeOut = std::chrono::minutes(1);

const char* const kPort = "SIM1";
const int kBaudRate = 9600;

class LineTest : public ::testing::Test {
protected:
    LineTest() : dataHome_("XDG_DATA_HOME", folder_.Path().c_str())
    {
        logger_.LinkAs(Common::GetPortsFolder(), kPort);
        Linkora::StreamFactory::SetTimeouts(kTimeoutMs, 0);
    }
    ~LineTest() override { Linkora::StreamFactory::SetTimeouts(3000, 2); }

    void UseShortTimeouts() { Linkora::StreamFactory::SetTimeouts(kShortTimeoutMs, 0); }

    IDataStream* OpenStream(const char* port = kPort)
    {
        return Linkora::StreamFactory::CreateCOMPortInstance(port, kBaudRate);
    }

    // A device at `address` whose type tag (integer 0) reads `type`.
    Sim::Device& AddDevice(uint32_t address, int type = 3)
    {
        Sim::Device& device = logger_.AddDevice(address);
        device.SetInt(0, type);
        return device;
    }

    std::string Log() const { return logger_.LogText(); }

    // The logger saw the requests of `attempts` attempts. When each attempt
    // waits for a short time-out, an unanswered request can be dropped by the
    // next attempt's purge before the kernel hands it to the logger, which a
    // busy machine delays past that time-out: then the logger saw it at least
    // once and at most `attempts` times, and the caller checks the count the
    // code kept (its stream's quality). A complete reply ends its attempt at
    // once, and with the normal time-out every request is seen.
    enum class Attempts { AllSeen, SomeMayBeDropped };
    void ExpectAttemptsSeen(size_t attempts, Attempts seen)
    {
        if (seen == Attempts::AllSeen) {
            EXPECT_EQ(logger_.WaitForRequests(attempts), attempts) << Log();
            return;
        }
        EXPECT_GE(logger_.WaitForRequests(1), 1u);
        EXPECT_LE(logger_.RequestCount(), attempts) << Log();
    }

    // Asks for `stop` once the logger has left a request unanswered (a silent
    // address, a silence fault), while the caller waits for that attempt's
    // time-out. Returns the requests the logger had seen then; 0 when none went
    // unanswered within a minute, which only guards against a hang.
    size_t StopAtSilence(std::atomic<bool>& stop)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < deadline) {
            std::vector<Sim::Exchange> log = logger_.Log();
            for (const Sim::Exchange& exchange : log) {
                if (exchange.reply.empty()) {
                    stop = true;
                    return log.size();
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 0;
    }
    // A stop asked for while `seen` requests had reached the logger ended the
    // work after the attempt in progress: its request was the last, or, when
    // the stop came just as that attempt timed out, the next one was.
    void ExpectEndedAfterTheAttemptInProgress(size_t seen)
    {
        ASSERT_GT(seen, 0u) << "no request went unanswered\n" << Log();
        EXPECT_LE(logger_.RequestCount(), seen + 1) << Log();
    }

    // Creates the device at `address` on `stream` and takes its feature for
    // `option`, both held by the fixture, then clears the log; null when
    // either is missing.
    template <class Feature>
    Feature* BindFeature(IDataStream* stream, uint32_t address, unsigned option)
    {
        option_ = nullptr;
        device_ = Linkora::DeviceFactory::CreateInstance(address, stream);
        EXPECT_NE(device_.Get(), nullptr);
        option_ = device_ ? device_->GetOption(option) : nullptr;
        logger_.ClearLog();
        return dynamic_cast<Feature*>(option_.Get());
    }

    TestSupport::TempFolder folder_;
    TestSupport::ScopedEnv dataHome_;
    Sim::Logger logger_;
    InterfacePtr<IDevice> device_;
    InterfacePtr<Linkora::IDeviceOption> option_;
};

}  // namespace DeviceTests
