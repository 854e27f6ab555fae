// The archiver with connection type 2, through the naming service and the
// test servant (tests/servers/omniorb.sh).

#include <gtest/gtest.h>

#include <cstdlib>

#include "database/DatabaseFactory.h"
#include "tests/archiver/ArchiverRemoteTest.h"

namespace ArchiverTests {

class ArchiverOverCORBA : public ArchiverRemoteTest {};

TEST_F(ArchiverOverCORBA, ArchivesTheJournalThroughTheServant)
{
    const char* namingPort = std::getenv("NORVATH_TEST_CORBA_NAMING_PORT");
    if (!namingPort || !*namingPort)
        GTEST_SKIP() << "NORVATH_TEST_CORBA_NAMING_PORT is not set (scripts/test.sh starts the test servant)";
    const int port = std::atoi(namingPort);
    db_ = Vaultra::DatabaseFactory::CreateCORBAInstance("127.0.0.1", static_cast<unsigned int>(port));
    ArchiveTwiceThrough(2, "127.0.0.1", port);
}

}  // namespace ArchiverTests
