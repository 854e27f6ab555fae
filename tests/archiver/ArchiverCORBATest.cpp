// The archiver with connection type 2, through the naming service and the
// test servant (tests/servers/omniorb.sh).

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "database/DatabaseFactory.h"
#include "tests/archiver/ArchiverRemoteTest.h"
#include "tests/database/remote/corba/CorbaServers.h"
#include "tests/servers/common/TransactionFaults.h"

namespace ArchiverTests {

class ArchiverOverCORBA : public ArchiverRemoteTest {
protected:
    void SetUp() override
    {
        const char* namingPort = std::getenv("NORVATH_TEST_CORBA_NAMING_PORT");
        if (!namingPort || !*namingPort)
            GTEST_SKIP() << "NORVATH_TEST_CORBA_NAMING_PORT is not set (scripts/test.sh starts the test servant)";
        port_ = std::atoi(namingPort);
        db_ = Vaultra::DatabaseFactory::CreateCORBAInstance("127.0.0.1", static_cast<unsigned int>(port_));
    }

    // A naming service and a servant of the test's own.
    void UseOwnServers()
    {
        naming_ = std::make_unique<CorbaTest::NamingService>(ServerFolder("names"));
        servant_ = std::make_unique<CorbaTest::Servant>(ServerFolder("servant"), naming_->Port());
        servant_->Start();
        port_ = static_cast<int>(naming_->Port());
        db_ = Vaultra::DatabaseFactory::CreateCORBAInstance("127.0.0.1", naming_->Port());
    }

    int port_ = 0;
    std::unique_ptr<CorbaTest::NamingService> naming_;
    std::unique_ptr<CorbaTest::Servant> servant_;
};

TEST_F(ArchiverOverCORBA, ArchivesTheJournalThroughTheServant)
{
    ArchiveTwiceThrough(2, "127.0.0.1", port_);
}

TEST_F(ArchiverOverCORBA, ACommitTheServantRefusesKeepsEverything)
{
    ExpectAFailedTransactionToKeepEverything(
        TestServices::FailCommitSN, "(Ошибка) - Транзакция устройства 9004 не применена", 2, "127.0.0.1", port_);
}

TEST_F(ArchiverOverCORBA, AStartTheServantRefusesKeepsEverything)
{
    ExpectAFailedTransactionToKeepEverything(TestServices::FailStartSN,
                                             "(Ошибка) - Транзакция устройства 9003 не начата", 2, "127.0.0.1", port_);
}

TEST_F(ArchiverOverCORBA, EachServiceFaultStoresEveryRecordOnce)
{
    ExpectEachServiceFaultToStoreEveryRecordOnce(2, "127.0.0.1", port_);
}

TEST_F(ArchiverOverCORBA, RecordsLandedAfterTheRollbackAreStoredOnce)
{
    ExpectAWriteLandedAfterTheRollbackToLoseNothing(TestServices::LateRecordsSN, 2, "127.0.0.1", port_);
}

TEST_F(ArchiverOverCORBA, APositionLandedAfterTheRollbackIsNotTrusted)
{
    ExpectAWriteLandedAfterTheRollbackToLoseNothing(TestServices::LatePositionSN, 2, "127.0.0.1", port_);
}

TEST_F(ArchiverOverCORBA, ALostWriteOfTheHeldFramePointerSkipsNothing)
{
    ExpectALostWriteOfTheHeldFramePointerToLoseNothing(2, "127.0.0.1", port_);
}

// A logger that writes while it is read, in bursts, and restarts; a service
// whose writes of records, or of the position, land after the run's rollback.
TEST_F(ArchiverOverCORBA, ALiveSeriesWithLateRecordsLosesNothing)
{
    ExpectALiveSeriesToLoseNothing(TestServices::LateRecordsSN, 2, "127.0.0.1", port_, 16);
}

TEST_F(ArchiverOverCORBA, ALiveSeriesWithLatePositionsLosesNothing)
{
    ExpectALiveSeriesToLoseNothing(TestServices::LatePositionSN, 2, "127.0.0.1", port_, 16);
}

TEST_F(ArchiverOverCORBA, ALostStartReplyLeavesNoTransactionOpen)
{
    ExpectALostStartReplyToLeaveNoTransactionOpen();
}

// The servant ended during a commit and restarted; it refuses the rollback
// owed to it with BAD_INV_ORDER, completed YES.
TEST_F(ArchiverOverCORBA, ARollbackTheRestartedServantRefusesSettlesIt)
{
    UseOwnServers();
    ExpectARefusedRollbackToSettleWhatWasOwed(2, "127.0.0.1", port_, [&] {
        servant_->Kill();
        servant_->Start({"NORVATH_TEST_STRICT_ROLLBACKS=1"});
    });
}

// An archiver alone, with nobody checking the connection beside it: the
// servant moves to another port, and the run after the one that found it
// gone looks it up again and archives as usual.
TEST_F(ArchiverOverCORBA, TheRunAfterTheServantMovedFindsItAgain)
{
    UseOwnServers();
    ASSERT_NE(db_.Get(), nullptr) << VaultraLog();
    ASSERT_TRUE(db_->AddDevice(Object())) << VaultraLog();
    DatabaseSettings settings;
    ASSERT_TRUE(archiver_->GetParams(settings));
    settings.connectionType = 2;
    settings.server = "127.0.0.1";
    settings.port = port_;
    ASSERT_TRUE(archiver_->SetParams(settings));
    AddRing(64, 4);
    Write(5);
    ASSERT_TRUE(Archive()) << ArchiverLog() << VaultraLog();

    servant_->Move();
    Write(3);
    // Its first request went to the old port.
    Archive();
    EXPECT_TRUE(Archive()) << "the next run\n" << ArchiverLog() << VaultraLog();
    EXPECT_EQ(StoredOnService(), Written()) << "every record once";
}

// The program's end cuts runs anywhere: at the next clean run every record is
// stored once. The servant serves its calls on the ORB's threads, as a real
// one does, and takes its time over each list of records or not.
class ArchiverOverCORBACut : public ArchiverOverCORBA, public ::testing::WithParamInterface<int> {};

TEST_P(ArchiverOverCORBACut, RunsCutByACancelStoreEveryRecordOnce)
{
    naming_ = std::make_unique<CorbaTest::NamingService>(ServerFolder("names"));
    servant_ = std::make_unique<CorbaTest::Servant>(ServerFolder("servant"), naming_->Port());
    servant_->Start({"NORVATH_TEST_CONCURRENT_SERVICE=1", "NORVATH_TEST_WRITE_DELAY_MS=" + std::to_string(GetParam())});
    port_ = static_cast<int>(naming_->Port());
    db_ = Vaultra::DatabaseFactory::CreateCORBAInstance("127.0.0.1", naming_->Port());
    ExpectCutRunsToStoreEveryRecordOnce(2, "127.0.0.1", port_, 10);
}

INSTANTIATE_TEST_SUITE_P(WriteDelays, ArchiverOverCORBACut, ::testing::Values(0, 50),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Writes" + std::to_string(info.param) + "ms";
                         });

}  // namespace ArchiverTests
