#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/database/ConnectChildren.h"
#include "tests/database/DatabaseTestSupport.h"

namespace {

using ProcessRaceTest = TestSupport::LocalDatabaseTest;

// Through a server every process can be attached at once: each gets the
// database, and finds every table in it, whoever created it, and the version
// is written once.
TEST_F(ProcessRaceTest, ThroughServerEachGetsTheWholeSchemaAndOneVersion)
{
    const char* server = std::getenv("NORVATH_TEST_FB_SERVER");
    const char* password = std::getenv("NORVATH_TEST_FB_PASSWORD");
    if (!server || !password)
        GTEST_SKIP() << "NORVATH_TEST_FB_SERVER and NORVATH_TEST_FB_PASSWORD are not set: "
                        "run through scripts/test.sh, which starts the Firebird test server";
    EXPECT_EQ(TestSupport::RaceConnectChildren(4, server, path, password), (std::vector<int>{0, 0, 0, 0})) << Log();
    TestSupport::DirectConnection sql(path, server, password);
    EXPECT_EQ(sql.Strings("select HVersion || '.' || LVersion from DBVersion"), std::vector<std::string>{"1.6"});
}

// The embedded engine keeps a file to one process at a time: the process that
// created it has the whole schema, and the other is refused while the first
// is attached, never handed a database half made.
TEST_F(ProcessRaceTest, EmbeddedOneCreatesTheOtherIsRefused)
{
    const std::vector<int> statuses = TestSupport::RaceConnectChildren(2, "", path, "");
    ASSERT_EQ(statuses.size(), 2u);
    // Both get it only when the first is done before the second starts.
    EXPECT_TRUE(statuses[0] == 0 || statuses[1] == 0) << Log();
    for (int status : statuses)
        EXPECT_TRUE(status == 0 || status == 1) << "status " << status << "\n" << Log();
    EXPECT_EQ(Direct().Strings("select HVersion || '.' || LVersion from DBVersion"), std::vector<std::string>{"1.6"});
}

}  // namespace
