#pragma once
// A libmodbus RTU slave behind the port name "MB1" in a user data folder of
// the test's own, a stream on it, and waits short enough that a silent slave
// costs little yet a loaded machine never misses a live reply.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "common/InterfacePtr.h"
#include "common/Paths.h"
#include "devices/IDataStream.h"
#include "devices/IModBusLowLevel.h"
#include "devices/MBSerialInfo.h"
#include "devices/ModBusLowLevelFactory.h"
#include "devices/StreamFactory.h"
#include "tests/devices/peers/RtuSlave.h"
#include "tests/support/TempFolder.h"

namespace ModbusTests {

using Common::InterfacePtr;
using Linkora::IDataStream;
using Linkora::IModBusLowLevel;
using Peers::Bytes;
using Peers::FromHex;
using Peers::Hex;

// One second of the reply wait; 9600 baud waits three of them, ample for a
// live reply on a loaded machine.
const unsigned kReplySecondMs = 700;
// The stream's read time-out: bounds a reply that asks for more bytes than
// arrive (bit reads, exception replies).
const unsigned kStreamTimeoutMs = 300;
const char* const kPort = "MB1";
const int kBaudRate = 9600;

inline void UseTestWaits()
{
    Linkora::StreamFactory::SetTimeouts(kStreamTimeoutMs, 0);
    Linkora::ModBusLowLevelFactory::SetWaits(kReplySecondMs, 1, 1);
}

inline void UseLineWaits()
{
    Linkora::StreamFactory::SetTimeouts(3000, 2);
    Linkora::ModBusLowLevelFactory::SetWaits(1000, 1000, 500);
}

// The masters' waits on the line since the last Reset, as they begin.
struct LineWaits {
    static std::atomic<int> replies;
    static std::atomic<int> quiets;
    static void Count(Linkora::ModBusLineWait wait) { ++(wait == Linkora::ModBusLineWait::Reply ? replies : quiets); }
    static void Reset()
    {
        replies = 0;
        quiets = 0;
    }
};
inline std::atomic<int> LineWaits::replies{0};
inline std::atomic<int> LineWaits::quiets{0};

class ModbusLineTest : public ::testing::Test {
protected:
    explicit ModbusLineTest(int unit = 1)
        : dataHome_("XDG_DATA_HOME", folder_.Path().c_str()), slave_(unit, kBaudRate)
    {
        slave_.LinkAs(Common::GetPortsFolder(), kPort);
        UseTestWaits();
        Linkora::ModBusLowLevelFactory::ObserveWaits(&LineWaits::Count);
        LineWaits::Reset();
        stream_ = Linkora::StreamFactory::CreateCOMPortInstance(kPort, kBaudRate);
        EXPECT_NE(stream_.Get(), nullptr);
    }
    ~ModbusLineTest() override
    {
        Linkora::ModBusLowLevelFactory::ObserveWaits(nullptr);
        UseLineWaits();
    }

    // A master in RTU at the line's baud rate.
    IModBusLowLevel* NewMaster(int mode = 0)
    {
        CommonData::MB_SERIAL_INFO info;
        Linkora::FillSerialInfo(mode, kBaudRate, info);
        master_ = Linkora::ModBusLowLevelFactory::CreateInstance(info, stream_);
        return master_.Get();
    }

    // The bytes sent and received in the last exchange.
    std::string LastSent() const
    {
        auto log = slave_.Log().Exchanges();
        return log.empty() ? "" : Hex(log.back().request);
    }
    std::string LastReply() const
    {
        auto log = slave_.Log().Exchanges();
        return log.empty() ? "" : Hex(log.back().reply);
    }

    TestSupport::TempFolder folder_;
    TestSupport::ScopedEnv dataHome_;
    Peers::RtuSlave slave_;
    InterfacePtr<IDataStream> stream_;
    InterfacePtr<IModBusLowLevel> master_;
};

}  // namespace ModbusTests
