/*
 * Tests the clock feature of a simulated device at address 3. SetTime must write one packed word
 * to int tag 9, and GetTime must unpack that word back into a date and time. The fixture seeds tag
 * 9 before binding so that the capability probe reports a clock. The flag and the code are read
 * again from bit 5 and byte 23 on every call.
 */
#include <gtest/gtest.h>

#include "devices/IDeviceClock.h"
#include "tests/devices/LineFixture.h"

namespace DeviceTests {
namespace {

using Linkora::IDeviceClock;
using Sim::Type;

const uint32_t kAddress = 3;

CommonData::DateTime Time(int year, int month, int day, int hour, int minute, int second, int millisecond = 0)
{
    return CommonData::MakeDateTime(year, month, day, hour, minute, second, millisecond);
}

// The packed word, written out field by field.
uint32_t Word(uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute, uint32_t second)
{
    // Seconds take bits 0–5, minutes 6–11, hour 12–16, day 17–21, month 22–25 and the year less
    // 2000 from bit 26 up. For example, 2063 puts 63 at bit 26, and 2064 puts 64 << 26, which is
    // 2^32 and wraps to 0 in the 32-bit word.
    return second | minute << 6 | hour << 12 | day << 17 | month << 22 | (year - 2000) << 26;
}

class Clock : public LineTest {
protected:
    Clock() : sim_(AddDevice(kAddress)), stream_(OpenStream())
    {
        // Without int tag 9 the probe would not report a clock, and BindFeature would return null.
        sim_.SetInt(9, 0);
        clock_ = BindFeature<IDeviceClock>(stream_, kAddress, Linkora::optClock);
        EXPECT_NE(clock_, nullptr);
    }

    Sim::Device& sim_;
    InterfacePtr<IDataStream> stream_;
    IDeviceClock* clock_ = nullptr;
};

TEST_F(Clock, SetsAndGetsThePackedTime)
{
    CommonData::DateTime set = Time(2063, 12, 31, 23, 59, 59, 250);
    clock_->SetTime(&set);
    EXPECT_EQ(uint32_t(sim_.Int(9)), Word(2063, 12, 31, 23, 59, 59));
    EXPECT_EQ(uint32_t(sim_.Int(9)) >> 26, 63u);
    EXPECT_EQ(logger_.Requests(), std::vector<std::string>({"W int 9 " + std::to_string(sim_.Int(9))}));

    // The 1999 date and the 123 ms preset here show that GetTime overwrites every packed field but
    // keeps the milliseconds already in `got`. The 250 ms given to SetTime is never stored.
    CommonData::DateTime got = Time(1999, 1, 1, 0, 0, 0, 123);
    clock_->GetTime(&got);
    EXPECT_EQ(got, set);
    EXPECT_EQ(got.msecond, 123);
    EXPECT_EQ(clock_->GetLastStatus(), 0);

    // Year 2064 does not fit the six year bits, so it wraps to 2000. The word then holds 29
    // February 2000, which is also a valid date.
    CommonData::DateTime wrapped = Time(2064, 2, 29, 1, 2, 3);
    clock_->SetTime(&wrapped);
    EXPECT_EQ(uint32_t(sim_.Int(9)), Word(2000, 2, 29, 1, 2, 3));
    clock_->GetTime(&got);
    EXPECT_EQ(got, Time(2000, 2, 29, 1, 2, 3));
}

TEST_F(Clock, AnUnreadableClockReadsAsTheZeroWord)
{
    sim_.SetInt(9, int(Word(2020, 5, 6, 7, 8, 9)));
    // With the tag gone the read fails, and GetTime unpacks a zero word: year 2000 with month and
    // day 0, and the caller's 6 ms left as it was.
    sim_.Remove(Type::Int, 9);
    CommonData::DateTime got = Time(2021, 1, 2, 3, 4, 5, 6);
    clock_->GetTime(&got);
    EXPECT_EQ(got, Time(2000, 0, 0, 0, 0, 0));
    EXPECT_EQ(got.msecond, 6);
}

TEST_F(Clock, FlagAndCode)
{
    EXPECT_FALSE(clock_->GetClockFlag());
    EXPECT_EQ(clock_->GetClockCode(), 0);
    sim_.SetBit(5, true);
    sim_.SetByte(23, 0xC5);
    EXPECT_TRUE(clock_->GetClockFlag());
    EXPECT_EQ(clock_->GetClockCode(), 0xC5);
    // Nothing is cached: two calls to each getter give four requests.
    EXPECT_EQ(logger_.Requests(), std::vector<std::string>({"R bit 5", "R byte 23", "R bit 5", "R byte 23"}));
}

}  // namespace
}  // namespace DeviceTests
