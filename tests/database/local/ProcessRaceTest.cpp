#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "database/WaitStop.h"
#include "database/local/FolderLock.h"
#include "tests/database/ConnectChildren.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/support/BlockedThread.h"
#include "tests/support/FirebirdTestServer.h"

namespace {

using ProcessRaceTest = TestSupport::LocalDatabaseTest;

// Through a server every process can be attached at once: each gets the
// database, and finds every table in it, whoever created it, and the version
// is written once.
TEST_F(ProcessRaceTest, ThroughServerEachGetsTheWholeSchemaAndOneVersion)
{
    const auto started = TestSupport::StartedFirebirdServer();
    if (!started)
        GTEST_SKIP() << TestSupport::kNoFirebirdServer;
    const std::string& server = started->host;
    EXPECT_EQ(TestSupport::RaceConnectChildren(4, server, path, started->password), (std::vector<int>{0, 0, 0, 0}))
        << Log();
    TestSupport::DirectConnection sql(path, server, started->password);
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

// Another process's hold on the database folder: a copy of the program
// attaching to or creating a database there, or anyone who may read the folder
// and locks it.
class HeldFolder {
public:
    explicit HeldFolder(const std::string& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), held_(fd_ >= 0 && ::flock(fd_, LOCK_EX) == 0)
    {
    }
    ~HeldFolder() { LetGo(); }
    bool Held() const { return held_; }
    void LetGo()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
    bool held_;
};

// The connect runs on a thread of its own, which the test watches.
class FolderWaitTest : public TestSupport::LocalDatabaseTest {
protected:
    ~FolderWaitTest() override { Vaultra::FolderLock::SetWaitLimit(std::chrono::seconds(30)); }

    // Starts `call` on the other thread with `stop` as its WaitStop.
    template <class Call>
    void Start(Call call)
    {
        other = std::make_unique<TestSupport::WatchedCall>([this, call] {
            Vaultra::WaitStop waitStop(&stop);
            result = call();
        });
    }
    // Whether the other thread waits between two looks at the folder, or has
    // returned.
    bool SettlesInTheWait() { return other->Settles(SYS_clock_nanosleep); }
    // Whether the other thread returns within a minute; if not, `held` lets
    // go so that it can.
    bool Returns(HeldFolder& held)
    {
        return other->Returns([&] { held.LetGo(); });
    }
    // How often Vaultra.log holds the record `text`.
    int Traced(const std::string& text) const
    {
        const std::vector<std::string> records = LogRecords();
        return int(std::count(records.begin(), records.end(), text));
    }

    std::atomic<bool> stop{false};
    std::atomic<bool> result{false};
    std::unique_ptr<TestSupport::WatchedCall> other;
};

// The connect waits, touches nothing meanwhile, and then creates the
// database whole: an attach from here that opened a file another copy is
// still creating would make its creation fail half-way and leave a file
// nobody can open or create again (seen with two first starts at once on a
// busy machine).
TEST_F(FolderWaitTest, EmbeddedConnectWaitsWhileAnotherProcessHoldsTheFolder)
{
    HeldFolder otherCopy(folder.Path());
    ASSERT_TRUE(otherCopy.Held());
    Common::InterfacePtr<Vaultra::IDatabase> waiting = NewInstance();
    Start([&] { return waiting->Connect("", path.c_str(), "SYSDBA", "", true); });
    const bool settled = SettlesInTheWait();
    const bool waited = !other->Returned();
    const bool touched = std::filesystem::exists(path);
    otherCopy.LetGo();
    other.reset();

    EXPECT_TRUE(settled) << "the connect neither returned nor waited for the folder";
    EXPECT_TRUE(waited) << "connected while another process held the folder";
    EXPECT_FALSE(touched) << "created the file while another process held the folder";
    EXPECT_TRUE(result) << Log();
    EXPECT_EQ(Direct().Strings("select HVersion || '.' || LVersion from DBVersion"), std::vector<std::string>{"1.6"});
}

// A folder held for the whole wait (a copy hanging in its attach, or anyone
// holding it) is a refusal that names the folder, never a connect stalled
// for good; nothing is created meanwhile, and the instance is left without a
// database object, as after any failed connect.
TEST_F(FolderWaitTest, AFolderHeldForTheWholeWaitIsARefusalThatNamesIt)
{
    Vaultra::FolderLock::SetWaitLimit(std::chrono::milliseconds(200));
    int refusals = 0;
    for (const bool check : {false, true}) {
        const char* operation = check ? "CheckConnection" : "Connect";
        HeldFolder held(folder.Path());
        ASSERT_TRUE(held.Held());
        Common::InterfacePtr<Vaultra::IDatabase> refused = NewInstance();
        Start([&] {
            return check ? refused->CheckConnection("", path.c_str(), "SYSDBA", "")
                         : refused->Connect("", path.c_str(), "SYSDBA", "", true);
        });
        ASSERT_TRUE(Returns(held)) << operation << ": still waited a minute for the folder";
        EXPECT_FALSE(result) << operation;
        EXPECT_FALSE(std::filesystem::exists(path)) << operation;
        EXPECT_FALSE(refused->IsConnected()) << operation;
        EXPECT_EQ(Traced("(Ошибка) - Папка базы данных занята другим процессом: " + folder.Path()), ++refusals)
            << operation << "\n"
            << Log();
    }
}

// The waiting thread's stop ends the wait before its time-out.
TEST_F(FolderWaitTest, TheThreadsStopEndsTheWait)
{
    Vaultra::FolderLock::SetWaitLimit(std::chrono::hours(1));
    HeldFolder held(folder.Path());
    ASSERT_TRUE(held.Held());
    Common::InterfacePtr<Vaultra::IDatabase> stopped = NewInstance();
    Start([&] { return stopped->Connect("", path.c_str(), "SYSDBA", "", true); });
    const bool settled = SettlesInTheWait();
    stop = true;
    const bool stoppedThere = Returns(held);
    EXPECT_TRUE(settled) << "the connect neither returned nor waited for the folder";
    ASSERT_TRUE(stoppedThere) << "the stop did not reach the wait for the folder";
    EXPECT_FALSE(result);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(Traced("(Предупреждение) - Ожидание папки базы данных прервано: " + folder.Path()), 1) << Log();
}

}  // namespace
