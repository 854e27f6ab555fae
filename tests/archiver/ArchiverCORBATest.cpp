// The archiver with connection type 2, through the naming service and the
// test servant (tests/servers/omniorb.sh).

#include <gtest/gtest.h>

#include <cstdlib>

#include "database/DatabaseFactory.h"
#include "tests/archiver/ArchiverRemoteTest.h"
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

    int port_ = 0;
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

TEST_F(ArchiverOverCORBA, ALostStartReplyLeavesNoTransactionOpen)
{
    ExpectALostStartReplyToLeaveNoTransactionOpen();
}

}  // namespace ArchiverTests
