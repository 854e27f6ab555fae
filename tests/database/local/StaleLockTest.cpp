// Locks that a process killed in the middle of its connect leaves held in the
// embedded engine's lock folder. The processes here use a lock folder of the
// test's own: a lock left held in the user's folder would stop every other
// test that connects meanwhile.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "database/firebird/StaleLocks.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/support/ChildProcess.h"

namespace {

using Clock = std::chrono::steady_clock;
using TestSupport::ChildProcess;

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> files;
    if (DIR* entries = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(entries)) {
            if (entry->d_name[0] != '.')
                files.push_back(folder + "/" + entry->d_name);
        }
        ::closedir(entries);
    }
    return files;
}

// Whether thread `thread` is one of process `process`.
bool ThreadOf(pid_t thread, pid_t process)
{
    struct stat task {};
    return thread > 0 && process > 0 &&
           ::stat(("/proc/" + std::to_string(process) + "/task/" + std::to_string(thread)).c_str(), &task) == 0;
}

class StaleLockTest : public TestSupport::LocalDatabaseTest {
protected:
    void Start(ChildProcess& child, const std::vector<std::string>& arguments)
    {
        std::vector<std::string> argv = {NORVATH_ENGINE_LOCK_CHILD};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        child.Start(argv, {"FIREBIRD_LOCK=" + lockFolder});
    }

    // A process that keeps the folder's shared files open, as a copy of the
    // program that runs on does.
    void StartKeeper()
    {
        Start(keeper, {"hold", folder.File("kept.fdb")});
        struct stat held {};
        TestSupport::WaitUntilStarted([&] { return ::stat(folder.File("kept.fdb.held").c_str(), &held) == 0; },
                                      "the process keeping the lock folder open");
    }

    // The thread of `victim` that holds a mutex of the folder's files; 0 when
    // none does.
    pid_t MutexOf(const ChildProcess& victim, std::string& file)
    {
        for (const std::string& candidate : FilesIn(lockFolder)) {
            const pid_t holder = Vaultra::Fb::MutexHolder(candidate);
            if (ThreadOf(holder, victim.Pid())) {
                file = candidate;
                return holder;
            }
        }
        return 0;
    }

    // Kills processes that connect over and over, each while it holds a mutex
    // of the folder's files (stopped first, and killed only if it still holds
    // it), until one of them leaves a lock that the keeper keeps. The bound
    // only guards against a hang.
    bool KillOneHoldingAMutex()
    {
        if (::mkdir(folder.File("churn").c_str(), 0700) != 0)
            return false;
        const auto guard = Clock::now() + std::chrono::minutes(2);
        while (Clock::now() < guard) {
            ChildProcess victim;
            Start(victim, {"churn", folder.File("churn")});
            int status = 0;
            while (Clock::now() < guard && !victim.Ended(status)) {
                std::string file;
                if (MutexOf(victim, file) == 0) {
                    std::this_thread::yield();
                    continue;
                }
                victim.Pause(true);
                const bool stillHeld = MutexOf(victim, file) != 0;
                if (!stillHeld) {
                    victim.Pause(false);
                    continue;
                }
                victim.Kill();
                if (!Vaultra::Fb::FindStaleLock(lockFolder).file.empty())
                    return true;
                break;
            }
        }
        return false;
    }

    // The wait status of `child` once it ends; -1 when it has not within two
    // minutes (a guard against a hang), and it is killed.
    int StatusOnceEnded(ChildProcess& child)
    {
        const auto guard = Clock::now() + std::chrono::minutes(2);
        int status = 0;
        while (!child.Ended(status)) {
            if (Clock::now() >= guard) {
                child.Kill();
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return status;
    }

    const std::string lockFolder = folder.File("lock");
    ChildProcess keeper;
};

// Another process keeps the folder's shared files open while one is killed
// holding the mutex of one of them: the engine sets the file up afresh only
// once nobody has it open, and its mutexes outlive their holders. A connect
// then through the folder opens its database, or is refused with a trace that
// names the lock, and never waits for ever.
TEST_F(StaleLockTest, AConnectAfterAProcessKilledInItsConnectOpensOrSaysWhy)
{
    StartKeeper();
    ASSERT_TRUE(KillOneHoldingAMutex()) << "no connecting process was caught holding a mutex\n" << Log();

    ChildProcess next;
    Start(next, {"connect", path, "200"});
    const int status = StatusOnceEnded(next);
    ASSERT_NE(status, -1) << "the connect waited for ever\n" << Log();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (WEXITSTATUS(status) != 0) {
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_NE(Log().find("(Ошибка) - Блокировка ядра базы данных оставлена завершённым процессом"),
                  std::string::npos)
            << Log();
    }
}

}  // namespace
