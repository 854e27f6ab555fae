// The archiver with connection type 1, through the test web service
// (tests/servers/soap.sh).

#include <gtest/gtest.h>

#include <cstdlib>

#include "database/DatabaseFactory.h"
#include "tests/archiver/ArchiverRemoteTest.h"
#include "tests/database/remote/SoapServer.h"
#include "tests/servers/common/TransactionFaults.h"

namespace ArchiverTests {

class ArchiverOverSOAP : public ArchiverRemoteTest {
protected:
    void SetUp() override
    {
        const char* url = std::getenv("NORVATH_TEST_SOAP_URL");
        if (!url || !*url)
            GTEST_SKIP() << "NORVATH_TEST_SOAP_URL is not set (scripts/test.sh starts the test web service)";
        url_ = url;
        db_ = Vaultra::DatabaseFactory::CreateSOAPInstance(url);
    }

    std::string url_;
};

TEST_F(ArchiverOverSOAP, ArchivesTheJournalThroughTheWebService)
{
    ArchiveTwiceThrough(1, url_);
}

TEST_F(ArchiverOverSOAP, ACommitTheServiceRefusesKeepsEverything)
{
    ExpectAFailedTransactionToKeepEverything(TestServices::FailCommitSN,
                                             "(Ошибка) - Транзакция устройства 9004 не применена", 1, url_);
}

TEST_F(ArchiverOverSOAP, AStartTheServiceRefusesKeepsEverything)
{
    ExpectAFailedTransactionToKeepEverything(TestServices::FailStartSN,
                                             "(Ошибка) - Транзакция устройства 9003 не начата", 1, url_);
}

TEST_F(ArchiverOverSOAP, EachServiceFaultStoresEveryRecordOnce)
{
    ExpectEachServiceFaultToStoreEveryRecordOnce(1, url_);
}

TEST_F(ArchiverOverSOAP, RecordsLandedAfterTheRollbackAreStoredOnce)
{
    ExpectAWriteLandedAfterTheRollbackToLoseNothing(TestServices::LateRecordsSN, 1, url_);
}

TEST_F(ArchiverOverSOAP, APositionLandedAfterTheRollbackIsNotTrusted)
{
    ExpectAWriteLandedAfterTheRollbackToLoseNothing(TestServices::LatePositionSN, 1, url_);
}

TEST_F(ArchiverOverSOAP, ALostWriteOfTheHeldFramePointerSkipsNothing)
{
    ExpectALostWriteOfTheHeldFramePointerToLoseNothing(1, url_);
}

// A logger that writes while it is read, in bursts, and restarts; a service
// whose writes of records, or of the position, land after the run's rollback.
TEST_F(ArchiverOverSOAP, ALiveSeriesWithLateRecordsLosesNothing)
{
    ExpectALiveSeriesToLoseNothing(TestServices::LateRecordsSN, 1, url_, 0, 16);
}

TEST_F(ArchiverOverSOAP, ALiveSeriesWithLatePositionsLosesNothing)
{
    ExpectALiveSeriesToLoseNothing(TestServices::LatePositionSN, 1, url_, 0, 16);
}

TEST_F(ArchiverOverSOAP, ALostStartReplyLeavesNoTransactionOpen)
{
    ExpectALostStartReplyToLeaveNoTransactionOpen();
}

// The service restarted after a lost commit and refuses the rollback owed to
// it with a fault (HTTP 500).
TEST_F(ArchiverOverSOAP, ARollbackTheRestartedServiceRefusesSettlesIt)
{
    TestSupport::SoapServer service(ServerFolder("service"));
    service.Start();
    db_ = Vaultra::DatabaseFactory::CreateSOAPInstance(service.Url().c_str());
    ExpectARefusedRollbackToSettleWhatWasOwed(1, service.Url(), 0, [&] {
        service.Kill();
        service.Start({"NORVATH_TEST_STRICT_ROLLBACKS=1"});
    });
}

// The program's end cuts runs anywhere: at the next clean run every record is
// stored once. The service serves each connection on a thread of its own, as
// a real one does, and takes its time over each list of records or not.
class ArchiverOverSOAPCut : public ArchiverOverSOAP, public ::testing::WithParamInterface<int> {};

TEST_P(ArchiverOverSOAPCut, RunsCutByACancelStoreEveryRecordOnce)
{
    TestSupport::SoapServer service(ServerFolder("service"));
    service.Start({"NORVATH_TEST_CONCURRENT_SERVICE=1", "NORVATH_TEST_WRITE_DELAY_MS=" + std::to_string(GetParam())});
    db_ = Vaultra::DatabaseFactory::CreateSOAPInstance(service.Url().c_str());
    ExpectCutRunsToStoreEveryRecordOnce(1, service.Url(), 0, 10);
}

INSTANTIATE_TEST_SUITE_P(WriteDelays, ArchiverOverSOAPCut, ::testing::Values(0, 50),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Writes" + std::to_string(info.param) + "ms";
                         });

}  // namespace ArchiverTests
