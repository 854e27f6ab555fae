// The archiver on a database on a Firebird server that stops answering as a
// run commits, while the program's end cancels the database calls again and
// again: the commit is aborted, and so is the read-back that was to tell
// whether it was stored. The server may still carry the commit out once it
// goes on: the run says it does not know (never that nothing was stored),
// keeps the logger, and the next run stores every record once, whichever
// way the commit went.

#include <gtest/gtest.h>
#include <sys/syscall.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "database/CancelOperations.h"
#include "database/DatabaseFactory.h"
#include "database/DatabaseTesting.h"
#include "database/firebird/LiveAttachments.h"
#include "tests/archiver/ArchiverFixture.h"
#include "tests/support/BlockedThread.h"
#include "tests/support/FirebirdTestServer.h"
#include "tests/support/HeldLine.h"

namespace ArchiverTests {
namespace {

// Cancels the database calls each time the watched thread waits for the
// server, as the program's end does again and again, until told to stop.
class Canceller {
public:
    explicit Canceller(pid_t watched)
        : thread_([this, watched] {
              std::atomic<pid_t> tid{watched};
              while (!stop_) {
                  if (TestSupport::WaitUntilFinishedOrBlocked(stop_, tid, SYS_poll) && !stop_)
                      Vaultra::CancelLocalOperations();
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          })
    {
    }
    ~Canceller()
    {
        stop_ = true;
        thread_.join();
    }
    Canceller(const Canceller&) = delete;
    Canceller& operator=(const Canceller&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class HeldServerArchive : public ArchiverTest {
protected:
    void SetUp() override
    {
        const auto server = TestSupport::StartedFirebirdServer();
        if (!server)
            GTEST_SKIP() << TestSupport::kNoFirebirdServer;
        line_ = std::make_unique<TestSupport::HeldLine>(server->Address(), server->Port());
        Vaultra::Fb::LiveAttachments::SetAbortDelay(std::chrono::milliseconds(100));
        ASSERT_TRUE(archiver_->GetParams(settings_));
        settings_.server = "127.0.0.1/" + std::to_string(line_->Port());
        settings_.database = path_;
        settings_.user = "SYSDBA";
        settings_.password = server->password;
        directServer_ = server->host;
        db_ = Vaultra::DatabaseFactory::CreateLocalInstance(settings_.server.c_str(), path_.c_str(),
                                                            settings_.user.c_str(), settings_.password.c_str(), true);
        ASSERT_NE(db_.Get(), nullptr) << VaultraLog();
        Direct().AddDevice(kSN);
        ASSERT_TRUE(archiver_->SetParams(settings_));
    }

    void TearDown() override
    {
        canceller_.reset();
        if (line_)
            line_->Release();
        Vaultra::Fb::LiveAttachments::SetAbortDelay(Vaultra::Fb::LiveAttachments::kAbortDelay);
    }

    // Once the line goes on, the server reads what the cut connections sent
    // and ends them: nothing more of theirs can land.
    bool ServerSettles()
    {
        line_->Release();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < deadline) {
            if (Direct().Integer("select count(*) from mon$attachments where mon$system_flag = 0 "
                                 "and mon$attachment_id <> current_connection") == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Holds the line and cancels again and again from the commit of the
    // caller's transaction, which the instance has just traced (the reads
    // before it commit transactions of their own), once `when` holds too.
    void CutTheCommitWhen(const std::function<bool()>& when)
    {
        ASSERT_TRUE(Vaultra::Testing::BeforeClientCall(db_, "commit", [this, when] {
            const Strings records = TestSupport::TraceRecords(VaultraLog());
            if (!when() || records.empty() || records.back() != "(Сообщение) - Применение транзакции")
                return false;
            line_->Hold();
            canceller_ = std::make_unique<Canceller>(TestSupport::CurrentThreadId());
            return true;
        }));
    }

    std::unique_ptr<TestSupport::HeldLine> line_;
    std::unique_ptr<Canceller> canceller_;
};

TEST_F(HeldServerArchive, ACommitCutByTheCancelsIsToldUnknownAndStoresEveryRecordOnce)
{
    AddRing(64, 8);
    Write(10);
    CutTheCommitWhen([] { return true; });
    EXPECT_FALSE(Archive(true));
    canceller_.reset();
    EXPECT_TRUE(
        Logged("(Предупреждение) - Применение транзакции устройства 4021 прервано: неизвестно, сохранены ли "
               "данные"))
        << ArchiverLog();
    EXPECT_FALSE(Logged("(Ошибка) - Транзакция устройства 4021 не применена")) << ArchiverLog();
    EXPECT_FALSE(LoggerCleared());

    ASSERT_TRUE(ServerSettles());
    const Ints storedByTheCut = StoredRecords();
    EXPECT_TRUE(storedByTheCut.empty() || storedByTheCut == Written()) << "all of the transaction or none";
    Write(3);
    ASSERT_TRUE(Archive(true)) << ArchiverLog();
    EXPECT_EQ(StoredRecords(), Written()) << "every record once";
    EXPECT_TRUE(LoggerCleared());
}

// The same cut on the commit of the cleared journal's start, after the clear:
// the logger is cleared of what is stored, and whichever way that commit went
// the next run reads on from the cleared journal's start.
TEST_F(HeldServerArchive, AClearedStartsCommitCutByTheCancelsIsToldUnknown)
{
    AddRing(64, 8);
    Write(10);
    CutTheCommitWhen([this] { return LoggerCleared(); });
    EXPECT_FALSE(Archive(true));
    canceller_.reset();
    EXPECT_TRUE(Logged("(Предупреждение) - Сохранение позиции чтения очищенного журнала устройства 4021 "
                       "прервано: неизвестно, сохранена ли она"))
        << ArchiverLog();
    EXPECT_FALSE(Logged("(Ошибка) - Позиция чтения очищенного журнала устройства 4021 не сохранена")) << ArchiverLog();
    EXPECT_TRUE(LoggerCleared());

    ASSERT_TRUE(ServerSettles());
    Write(3);
    ASSERT_TRUE(Archive(true)) << ArchiverLog();
    EXPECT_EQ(StoredRecords(), Written()) << "every record once";
}

}  // namespace
}  // namespace ArchiverTests
