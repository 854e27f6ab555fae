// Automatic reading against the program's database, the process's archiver
// and simulated loggers at 10, 20 and 30; nobody answers at 31. What was read,
// and in which order, comes from the logger's request log.

#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "app/shell/reading/AutoReadThread.h"
#include "database/DatabaseFactory.h"
#include "tests/app/shell/reading/ReadingFixture.h"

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

    // Starts reading the suite's database, a short pause between passes.
    bool StartQuickly(AutoReadThread& reader)
    {
        reader.setPassPause(50ms);
        return reader.start(database_, ProgramSettings());
    }
    int SilentReads() const { return loggers_.RequestsTo(31) / kRequestsPerSilentRead; }
    bool WaitForSilentReads(int count)
    {
        return QTest::qWaitFor([&] { return SilentReads() >= count; }, 60000);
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
    AutoReadThread reader(nullptr);
    const auto pause = 150ms;
    reader.setPassPause(pause);
    const auto started = Clock::now();
    ASSERT_TRUE(reader.start(database_, ProgramSettings()));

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
    ASSERT_TRUE(QTest::qWaitFor([&] { return loggers_.Visits().size() >= 8; }, 60000));
    reader.stop();
    ASSERT_TRUE(reader.wait(60000));
    EXPECT_EQ(loggers_.Visits(), Ints({10, 20, 30, 31, 10, 20, 30, 31}));
    ExpectAllStored();
}

TEST_F(AutoReadTest, AStopGivesUpTheObjectBeingReadAndARestartReadsItWhole)
{
    AutoReadThread reader(nullptr);
    reader.setPassPause(50ms);
    for (int sn : {10, 20, 30})
        loggers_.Write(sn, 6);
    {
        // Stopped between two frames of the first object's journal.
        FrameGate gate([&] {
            reader.stop();
            return true;
        });
        ASSERT_TRUE(reader.start(database_, ProgramSettings()));
        ASSERT_TRUE(reader.wait(60000));
        ASSERT_TRUE(gate.Reached());
    }
    EXPECT_EQ(loggers_.Visits(), Ints({10})) << "the others wait";
    EXPECT_EQ(StoredRecords(database_, 10), before_[10]) << "nothing of a read given up is stored";

    ASSERT_TRUE(reader.start(database_, ProgramSettings()));
    ASSERT_TRUE(WaitForSilentReads(3));
    reader.stop();
    ASSERT_TRUE(reader.wait(60000));
    EXPECT_EQ(loggers_.Visits(), Ints({10, 20, 30, 31}));
    ExpectAllStored();
}

TEST_F(AutoReadTest, ARemovedObjectLeavesTheSchedule)
{
    const int removed = 41;  // nobody answers there either
    ASSERT_TRUE(database_->AddDevice(Object(removed)));
    AutoReadThread reader(nullptr);
    reader.setPassPause(50ms);
    std::atomic<int> passes{0};
    reader.setPassObserver([&](bool) { ++passes; });
    ASSERT_TRUE(reader.start(database_, ProgramSettings()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loggers_.RequestsTo(removed) >= 2 * kRequestsPerSilentRead; }, 60000));

    ASSERT_TRUE(database_->RemoveDevice(removed));
    // The pass under way may still have it; the one after lists it no more.
    const int removedAt = passes;
    ASSERT_TRUE(QTest::qWaitFor([&] { return passes >= removedAt + 1; }, 60000));
    const int requests = loggers_.RequestsTo(removed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return passes >= removedAt + 3; }, 60000));
    reader.stop();
    ASSERT_TRUE(reader.wait(60000));
    EXPECT_EQ(loggers_.RequestsTo(removed), requests);
    EXPECT_GE(SilentReads(), 3) << "the other silent object is still tried on every pass";
}

// Objects a test adds to a database leave it with the test, so that the
// others find only their own.
class AddedObjects {
public:
    explicit AddedObjects(Vaultra::IDatabase* database) : database_(database) {}
    ~AddedObjects()
    {
        for (int sn : added_)
            database_->RemoveDevice(sn);
    }
    bool Add(const CommonData::Device& object)
    {
        added_.push_back(object.SN);
        return database_->AddDevice(object);
    }

private:
    Vaultra::IDatabase* database_;
    Ints added_;
};

const char* const kOtherPort = "SIM2";

// Requests to clear the journal of `sn`.
int ClearsOf(const Loggers& loggers, int sn)
{
    int clears = 0;
    for (const Sim::Exchange& exchange : loggers.logger.Log()) {
        const Sim::Request& request = exchange.request;
        clears +=
            int(request.address) == sn && request.IsWrite() && request.TagType() == Sim::Type::Byte && request.tag == 4;
    }
    return clears;
}

TEST_F(AutoReadTest, AnObjectIsReadOnThePortTheDatabaseNamesNow)
{
    const int moved = 50;  // nobody answers it on "SIM1"
    Loggers other(kOtherPort);
    other.Serve(moved, 3);
    AddedObjects added(database_);
    ASSERT_TRUE(added.Add(Object(moved)));
    AutoReadThread reader(nullptr);
    ASSERT_TRUE(StartQuickly(reader));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loggers_.RequestsTo(moved) >= kRequestsPerSilentRead; }, 60000));

    CommonData::Device corrected = Object(moved);
    corrected.COMPort = kOtherPort;
    ASSERT_TRUE(database_->EditDevice(corrected));
    ASSERT_TRUE(QTest::qWaitFor([&] { return StoredRecords(database_, moved) == other.Written(moved); }, 60000))
        << other.logger.LogText();
    reader.stop();
    ASSERT_TRUE(reader.wait(60000));
}

TEST_F(AutoReadTest, ClearingTurnedOffIsNotDoneAgain)
{
    const int sn = 51;
    loggers_.Serve(sn, 3);
    AddedObjects added(database_);
    CommonData::Device object = Object(sn);
    object.ClearDevAfterRead = true;
    ASSERT_TRUE(added.Add(object));
    AutoReadThread reader(nullptr);
    std::atomic<int> passes{0};
    reader.setPassObserver([&](bool) { ++passes; });
    ASSERT_TRUE(StartQuickly(reader));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ClearsOf(loggers_, sn) == 1; }, 60000)) << loggers_.logger.LogText();
    // The run goes on after the command (the journal's new start is read and
    // stored) and sets the object's countdown at its end: the ticks below
    // must come after that, or the next read is not due for a period.
    const int clearedIn = passes + 1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return passes >= clearedIn; }, 60000));

    object.ClearDevAfterRead = false;
    ASSERT_TRUE(database_->EditDevice(object));
    loggers_.Write(sn, 2);
    for (int tick = 0; tick < 300; ++tick)
        reader.updateTimes();
    ASSERT_TRUE(QTest::qWaitFor([&] { return StoredRecords(database_, sn).size() == 5; }, 60000));
    reader.stop();
    ASSERT_TRUE(reader.wait(60000));
    EXPECT_EQ(ClearsOf(loggers_, sn), 1);
}

TEST_F(AutoReadTest, AStartOnAnotherDatabaseReadsItsObjectsAsItHoldsThem)
{
    const int sn = 52;
    loggers_.Serve(sn, 3);
    AddedObjects added(database_);
    ASSERT_TRUE(added.Add(Object(sn)));
    AutoReadThread reader(nullptr);
    ASSERT_TRUE(StartQuickly(reader));
    ASSERT_TRUE(QTest::qWaitFor([&] { return StoredRecords(database_, sn) == loggers_.Written(sn); }, 60000));
    reader.stop();
    ASSERT_TRUE(reader.wait(60000));

    // The same serial number in another database, on another port; the
    // first database's read of it is not due for 300 s.
    DatabaseSettings otherSettings = ProgramSettings();
    otherSettings.database = Home() + "/other.fdb";
    Common::InterfacePtr<Vaultra::IDatabase> otherDatabase =
        Vaultra::DatabaseFactory::CreateLocalInstance(otherSettings.server.c_str(), otherSettings.database.c_str(),
                                                      otherSettings.user.c_str(), otherSettings.password.c_str(), true);
    ASSERT_NE(otherDatabase.Get(), nullptr);
    CommonData::DeviceGroup group;
    group.Name = Object(sn).Group;
    ASSERT_TRUE(otherDatabase->AddGroup(group));
    CommonData::Device there = Object(sn);
    there.COMPort = kOtherPort;
    ASSERT_TRUE(otherDatabase->AddDevice(there));
    Loggers other(kOtherPort);
    other.Serve(sn, 4);

    ASSERT_TRUE(reader.start(otherDatabase, otherSettings));
    ASSERT_TRUE(QTest::qWaitFor([&] { return StoredRecords(otherDatabase, sn) == other.Written(sn); }, 60000))
        << other.logger.LogText();
    reader.stop();
    ASSERT_TRUE(reader.wait(60000));
    EXPECT_EQ(StoredRecords(database_, sn), loggers_.Written(sn));
}

TEST_F(AutoReadTest, WithoutADatabaseNothingStarts)
{
    Common::InterfacePtr<Vaultra::IDatabase> none;
    AutoReadThread reader(nullptr);
    EXPECT_FALSE(reader.start(none, ProgramSettings()));
    EXPECT_FALSE(reader.isRunning());
    EXPECT_EQ(loggers_.logger.RequestCount(), 0u);
}

TEST_F(AutoReadTest, AListThatFailsIsTriedAgainAfterThePause)
{
    Common::InterfacePtr<Vaultra::IDatabase> closed = Vaultra::DatabaseFactory::CreateLocalInstance(
        "", (Home() + "/closed.fdb").c_str(), "SYSDBA", "plumbgate", true);
    ASSERT_NE(closed.Get(), nullptr);
    closed->Disconnect();
    AutoReadThread reader(nullptr);
    const auto pause = 100ms;
    reader.setPassPause(pause);
    std::mutex mutex;
    std::condition_variable passed;
    std::vector<Clock::time_point> failedLists;
    reader.setPassObserver([&](bool listed) {
        std::lock_guard<std::mutex> hold(mutex);
        if (!listed)
            failedLists.push_back(Clock::now());
        passed.notify_all();
    });
    ASSERT_TRUE(reader.start(closed, ProgramSettings()));
    {
        std::unique_lock<std::mutex> hold(mutex);
        ASSERT_TRUE(passed.wait_for(hold, 60s, [&] { return failedLists.size() >= 3; }));
        for (size_t i = 1; i < failedLists.size(); ++i)
            EXPECT_GE(failedLists[i] - failedLists[i - 1], pause) << i;
    }
    // A pause far longer than any test: only the stop can end it.
    reader.setPassPause(1h);
    reader.stop();
    EXPECT_TRUE(reader.wait(60000)) << "a stop ends the pause";
    EXPECT_EQ(loggers_.logger.RequestCount(), 0u);
}

}  // namespace

int main(int argc, char** argv)
{
    return ReadingTests::RunTests(argc, argv);
}
