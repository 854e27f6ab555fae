#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/database/DatabaseTestSupport.h"

extern char** environ;

namespace {

// Two processes that ask for the same new database at the same moment
// (tests/database/local/FirstConnectChild.cpp).
class ProcessRaceTest : public TestSupport::LocalDatabaseTest {
protected:
    // The exit statuses of the two processes, -1 for one that did not exit.
    std::vector<int> RaceTwoProcesses(const std::string& server, const std::string& password)
    {
        int go[2];
        if (::pipe(go) != 0) {
            ADD_FAILURE() << "no pipe";
            return {};
        }
        std::vector<pid_t> children;
        for (int i = 0; i < 2; ++i) {
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_adddup2(&actions, go[0], 0);
            posix_spawn_file_actions_addclose(&actions, go[1]);
            std::vector<std::string> arguments = {NORVATH_FIRST_CONNECT_CHILD, server, path, password};
            std::vector<char*> argv;
            for (std::string& argument : arguments)
                argv.push_back(&argument[0]);
            argv.push_back(nullptr);
            pid_t pid = 0;
            if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
                children.push_back(pid);
            else
                ADD_FAILURE() << "cannot start " << argv[0];
            posix_spawn_file_actions_destroy(&actions);
        }
        ::close(go[0]);
        // One byte for each: both set off at once.
        EXPECT_EQ(::write(go[1], "gg", 2), 2);
        ::close(go[1]);
        std::vector<int> statuses;
        for (pid_t child : children) {
            int status = 0;
            statuses.push_back(waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        }
        return statuses;
    }
};

// Through a server both processes can be attached at once: each gets the
// database, and finds every table in it, whoever created it.
TEST_F(ProcessRaceTest, ThroughServerBothGetTheWholeSchema)
{
    const char* server = std::getenv("NORVATH_TEST_FB_SERVER");
    const char* password = std::getenv("NORVATH_TEST_FB_PASSWORD");
    if (!server || !password)
        GTEST_SKIP() << "NORVATH_TEST_FB_SERVER and NORVATH_TEST_FB_PASSWORD are not set: "
                        "run through scripts/test.sh, which starts the Firebird test server";
    EXPECT_EQ(RaceTwoProcesses(server, password), (std::vector<int>{0, 0})) << Log();
    TestSupport::DirectConnection sql(path, server, password);
    EXPECT_EQ(sql.Strings("select HVersion || '.' || LVersion from DBVersion"), std::vector<std::string>{"1.6"});
}

// The embedded engine keeps a file to one process at a time: the process that
// created it has the whole schema, and the other is refused while the first
// is attached, never handed a database half made.
TEST_F(ProcessRaceTest, EmbeddedOneCreatesTheOtherIsRefused)
{
    const std::vector<int> statuses = RaceTwoProcesses("", "");
    ASSERT_EQ(statuses.size(), 2u);
    // Both get it only when the first is done before the second starts.
    EXPECT_TRUE(statuses[0] == 0 || statuses[1] == 0) << Log();
    for (int status : statuses)
        EXPECT_TRUE(status == 0 || status == 1) << "status " << status << "\n" << Log();
    EXPECT_EQ(Direct().Strings("select HVersion || '.' || LVersion from DBVersion"), std::vector<std::string>{"1.6"});
}

}  // namespace
