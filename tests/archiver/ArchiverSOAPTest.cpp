// The archiver with connection type 1, through the test web service
// (tests/servers/soap.sh).

#include <gtest/gtest.h>

#include <cstdlib>

#include "database/DatabaseFactory.h"
#include "tests/archiver/ArchiverRemoteTest.h"

namespace ArchiverTests {

class ArchiverOverSOAP : public ArchiverRemoteTest {};

TEST_F(ArchiverOverSOAP, ArchivesTheJournalThroughTheWebService)
{
    const char* url = std::getenv("NORVATH_TEST_SOAP_URL");
    if (!url || !*url)
        GTEST_SKIP() << "NORVATH_TEST_SOAP_URL is not set (scripts/test.sh starts the test web service)";
    db_ = Vaultra::DatabaseFactory::CreateSOAPInstance(url);
    ArchiveTwiceThrough(1, url);
}

}  // namespace ArchiverTests
