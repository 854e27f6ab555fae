// Automatic reading against the program's database, the process's archiver
// and simulated loggers at 10, 20 and 30; nobody answers at 31. What was read,
// and in which order, comes from the logger's request log.

#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <chrono>

#include "app/shell/reading/AutoReadThread.h"
#include "common/Cp1251.h"
#include "database/DatabaseFactory.h"
#include "tests/app/shell/reading/ReadingFixture.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace ReadingTests;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A read of the silent address: the probe and its three retries.
const int kRequestsPerSilentRead = 4;

class AutoReadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { database_ = ProgramDatabase({30, 10, 20, 31}); }
    static void TearDownTestSuite() { database_ = nullptr; }

    AutoReadTest()
    {
        for (int sn : {10, 20, 30}) {
            loggers_.Serve(sn, 3);
            before_[sn] = StoredRecords(database_, sn);
        }
    }

    int SilentReads() const { return loggers_.RequestsTo(31) / kRequestsPerSilentRead; }
    bool WaitForSilentReads(int count)
    {
        return QTest::qWaitFor([&] { return SilentReads() >= count; }, 30000);
    }
    // How often each object was visited, by serial number.
    int VisitsTo(int sn) const
    {
        Ints visits = loggers_.Visits();
        return int(std::count(visits.begin(), visits.end(), sn));
    }
    void ExpectAllStored()
    {
        for (int sn : {10, 20, 30}) {
            Ints expected = before_[sn];
            for (int number : loggers_.Written(sn))
                expected.push_back(number);
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(StoredRecords(database_, sn), expected) << sn;
        }
    }

    static Common::InterfacePtr<Vaultra::IDatabase> database_;
    Loggers loggers_;
    // What earlier tests of this program stored.
    std::map<int, Ints> before_;
};

Common::InterfacePtr<Vaultra::IDatabase> AutoReadTest::database_;

TEST_F(AutoReadTest, ReadsDueObjectsInOrderAndFailedOnesEveryPass)
{
    AutoReadThread reader(database_, nullptr);
    const auto pause = 150ms;
    reader.setPassPause(pause);
    const auto started = Clock::now();
    reader.start();

    ASSERT_TRUE(WaitForSilentReads(4)) << loggers_.logger.LogText();
    // The silent object is tried again on every pass, a pause after the
    // last; the others wait out their countdown.
    EXPECT_GE(Clock::now() - started, 3 * pause);
    EXPECT_EQ(loggers_.Visits(), Ints({10, 20, 30, 31}));

    for (int tick = 0; tick < 299; ++tick)
        reader.updateTimes();
    const int silentReads = SilentReads();
    ASSERT_TRUE(WaitForSilentReads(silentReads + 2));
    EXPECT_EQ(loggers_.Visits(), Ints({10, 20, 30, 31}));

    for (int sn : {10, 20, 30})
        loggers_.Write(sn, 2);
    reader.updateTimes();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loggers_.Visits().size() >= 8; }, 30000));
    reader.stop();
    ASSERT_TRUE(reader.wait(30000));
    EXPECT_EQ(loggers_.Visits(), Ints({10, 20, 30, 31, 10, 20, 30, 31}));
    ExpectAllStored();
}

TEST_F(AutoReadTest, StopEndsAfterThePassAndARestartKeepsTheCountdowns)
{
    AutoReadThread reader(database_, nullptr);
    reader.setPassPause(50ms);
    for (int sn : {10, 20, 30})
        loggers_.Write(sn, 2);
    // Slow replies: the stop arrives while the pass reads.
    loggers_.logger.Inject(Sim::Fault::Delay, Sim::Logger::kForever, 20);
    reader.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return VisitsTo(10) > 0; }, 30000));
    reader.stop();
    ASSERT_TRUE(reader.wait(30000));
    EXPECT_EQ(loggers_.Visits(), Ints({10, 20, 30, 31}));
    EXPECT_EQ(SilentReads(), 1);
    ExpectAllStored();

    loggers_.logger.ClearFaults();
    reader.start();
    ASSERT_TRUE(WaitForSilentReads(3));
    reader.stop();
    ASSERT_TRUE(reader.wait(30000));
    EXPECT_EQ(loggers_.Visits(), Ints({10, 20, 30, 31}));
}

TEST_F(AutoReadTest, WithoutADatabaseTheRunEndsAtOnce)
{
    Common::InterfacePtr<Vaultra::IDatabase> none;
    AutoReadThread reader(none, nullptr);
    reader.start();
    EXPECT_TRUE(reader.wait(10000));
    EXPECT_EQ(loggers_.logger.RequestCount(), 0u);
}

// The list calls each leave a line in the database library's trace.
int ListingsTraced()
{
    const std::string log = Common::Cp1251ToUtf8(TestSupport::ReadFile(Home() + "/data/Norvath/Vaultra.log"));
    const std::string line = "Чтение списка устройств";
    int count = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
        ++count;
    return count;
}

TEST_F(AutoReadTest, AListThatFailsIsTriedAgainAfterThePause)
{
    Common::InterfacePtr<Vaultra::IDatabase> closed = Vaultra::DatabaseFactory::CreateLocalInstance(
        "", (Home() + "/closed.fdb").c_str(), "SYSDBA", "plumbgate", true);
    ASSERT_NE(closed.Get(), nullptr);
    closed->Disconnect();
    AutoReadThread reader(closed, nullptr);
    reader.setPassPause(100ms);
    const int before = ListingsTraced();
    reader.start();
    QTest::qWait(1000);
    reader.stop();
    const auto stopped = Clock::now();
    ASSERT_TRUE(reader.wait(10000));
    EXPECT_LT(Clock::now() - stopped, 1s) << "a stop ends the pause";
    const int listings = ListingsTraced() - before;
    EXPECT_GE(listings, 2);
    EXPECT_LE(listings, 12);
    EXPECT_EQ(loggers_.logger.RequestCount(), 0u);
}

}  // namespace

int main(int argc, char** argv)
{
    return ReadingTests::RunTests(argc, argv);
}
