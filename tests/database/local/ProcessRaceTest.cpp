#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/database/ConnectChildren.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/support/BlockedThread.h"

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

// Another copy of the program attaching to or creating a database of the
// folder holds the folder: an attach from here that opened a file it is still
// creating would make its creation fail half-way and leave a file nobody can
// open or create again (seen with two first starts at once on a busy
// machine). The connect here waits, touches nothing meanwhile, and then
// creates the database whole.
TEST_F(ProcessRaceTest, EmbeddedConnectWaitsWhileAnotherProcessHoldsTheFolder)
{
    const int otherCopy = ::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(otherCopy, 0);
    ASSERT_EQ(::flock(otherCopy, LOCK_EX), 0);

    Common::InterfacePtr<Vaultra::IDatabase> waiting = NewInstance();
    std::atomic<bool> connected{false};
    std::atomic<bool> result{false};
    std::atomic<pid_t> tid{0};
    std::thread connecting([&] {
        tid = TestSupport::CurrentThreadId();
        result = waiting->Connect("", path.c_str(), "SYSDBA", "", true);
        connected = true;
    });
    const bool settled = TestSupport::WaitUntilFinishedOrBlocked(connected, tid, SYS_flock);
    const bool waited = !connected;
    const bool touched = std::filesystem::exists(path);
    ::close(otherCopy);
    connecting.join();

    EXPECT_TRUE(settled) << "the connect neither returned nor waited for the folder";
    EXPECT_TRUE(waited) << "connected while another process held the folder";
    EXPECT_FALSE(touched) << "created the file while another process held the folder";
    EXPECT_TRUE(result) << Log();
    EXPECT_EQ(Direct().Strings("select HVersion || '.' || LVersion from DBVersion"), std::vector<std::string>{"1.6"});
}

}  // namespace
