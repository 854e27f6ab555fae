// Locks that a process killed in the middle of its connect leaves held in the
// embedded engine's lock folder. The processes here use a lock folder of the
// test's own: a lock left held in the user's folder would stop every other
// test that connects meanwhile.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/database/DatabaseTestSupport.h"
#include "tests/support/ChildProcess.h"

namespace {

using TestSupport::ChildProcess;

class StaleLockTest : public TestSupport::LocalDatabaseTest {
protected:
    void Start(ChildProcess& child, const std::vector<std::string>& arguments)
    {
        std::vector<std::string> argv = {NORVATH_ENGINE_LOCK_CHILD};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        child.Start(argv, {"FIREBIRD_LOCK=" + folder.File("lock")});
    }

    // Only a guard against a hang: the keeper gives up after two minutes.
    static constexpr std::chrono::minutes kGuard{3};
};

// A process keeps the folder's shared files open (another copy of the
// program) while one of its children is killed holding the mutex of one of
// them: the engine sets such a file up afresh only once nobody has it open,
// and its mutexes outlive their holders. A connect then through the folder
// opens its database, or is refused with a trace that names the lock, and
// never waits for ever.
TEST_F(StaleLockTest, AConnectAfterAProcessKilledInItsConnectOpensOrSaysWhy)
{
    ChildProcess keeper;
    ASSERT_EQ(::mkdir(folder.File("keeper").c_str(), 0700), 0);
    Start(keeper, {"stale", folder.File("keeper")});
    ASSERT_TRUE(keeper.AwaitFile(folder.File("keeper/stale"), kGuard))
        << "no connecting process was caught holding a mutex\n"
        << Log();

    ChildProcess next;
    Start(next, {"connect", path, "200"});
    int status = 0;
    ASSERT_TRUE(next.AwaitEnd(status, kGuard)) << "the connect waited for ever\n" << Log();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (WEXITSTATUS(status) != 0) {
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_NE(Log().find("(Ошибка) - Блокировка ядра базы данных оставлена завершённым процессом"),
                  std::string::npos)
            << Log();
    }
}

}  // namespace
