// Calls through a Firebird server that has stopped answering, as one stopped
// with SIGSTOP does: the test holds the line to the server (the server itself
// goes on for every other test). A cancel ends each of them while the server
// says nothing; one still waiting a moment after its cancel is aborted and
// its connection given up. The call that met the abort fails at once, the
// next one connects anew, and that connect ends at a cancel as well. What a
// held call sent reaches the server once the line goes on, as with a server
// that continues.

#include <gtest/gtest.h>
#include <sys/syscall.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "database/CancelOperations.h"
#include "database/firebird/LiveAttachments.h"
#include "database/firebird/ServerConnect.h"
#include "database/firebird/Statement.h"
#include "database/firebird/Transaction.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/support/BlockedThread.h"
#include "tests/support/FirebirdTestServer.h"
#include "tests/support/HeldLine.h"

namespace {

using TestSupport::At;

const char kConnectAgain[] = "прервано после отмены запроса, подключение заново";
const int kRecords = 50;

class HeldServerTest : public TestSupport::LocalDatabaseTest {
protected:
    void SetUp() override
    {
        const auto started = TestSupport::StartedFirebirdServer();
        if (!started)
            GTEST_SKIP() << TestSupport::kNoFirebirdServer;
        server_ = started->host;
        password_ = started->password;
        line_ = std::make_unique<TestSupport::HeldLine>(started->Address(), started->Port());
        throughLine_ = "127.0.0.1/" + std::to_string(line_->Port());
        Vaultra::Fb::LiveAttachments::SetAbortDelay(std::chrono::milliseconds(100));
        Vaultra::Fb::ServerConnect::SetAttemptWait(std::chrono::seconds(1));
        db = NewInstance();
        ASSERT_TRUE(Connect(db.Get())) << Log();
        Server().AddDevice(1);
    }

    void TearDown() override
    {
        if (line_)
            line_->Release();
        Vaultra::Fb::LiveAttachments::SetAbortDelay(Vaultra::Fb::LiveAttachments::kAbortDelay);
        Vaultra::Fb::ServerConnect::SetAttemptWait(Vaultra::Fb::ServerConnect::kAttemptWait);
    }

    bool Connect(Vaultra::IDatabase* instance)
    {
        return instance->Connect(throughLine_.c_str(), path.c_str(), "SYSDBA", password_.c_str(), true);
    }

    // Straight to the server, never held.
    TestSupport::DirectConnection& Server()
    {
        if (!server_direct_)
            server_direct_ = std::make_unique<TestSupport::DirectConnection>(path, server_, password_);
        return *server_direct_;
    }

    // Runs `prepare`, holds the line, then runs `held`, on a thread of its
    // own; once that waits for the server, cancels the process's calls, then
    // runs `afterCancel`. Whether it returned within a minute, with the line
    // held unless `afterCancel` let it go. The line goes on afterwards, so
    // that a thread still waiting can end.
    bool EndsAtACancel(
        const std::function<void()>& prepare, const std::function<void()>& held,
        const std::function<void()>& afterCancel = [] {})
    {
        std::promise<void> holding;
        TestSupport::WatchedCall call([&] {
            prepare();
            line_->Hold();
            holding.set_value();
            held();
        });
        holding.get_future().wait();
        if (!call.Settles(SYS_poll))
            ADD_FAILURE() << "the call neither returned nor waited for the server";
        Vaultra::CancelLocalOperations();
        afterCancel();
        return call.Returns([&] { line_->Release(); });
    }

    // Once the line goes on, the server reads what the held connections sent
    // and ends them: then nothing more of theirs can land. True when the
    // server holds no connection to the database but `others` and the looking
    // one.
    bool ServerSettles(int64_t others = 0)
    {
        line_->Release();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < deadline) {
            if (Server().Integer("select count(*) from mon$attachments where mon$system_flag = 0 "
                                 "and mon$attachment_id <> current_connection") == others)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    static std::vector<CommonData::IntTag> Records(int value)
    {
        std::vector<CommonData::IntTag> records(kRecords);
        for (int i = 0; i < kRecords; ++i) {
            records[i].Time = At(2024, 1, 1, value, i / 60, i % 60);
            records[i].Number = 1;
            records[i].Value = value;
        }
        return records;
    }

    int64_t Stored(int value)
    {
        return Server().Integer("select count(*) from IntTag where Device = 1 and Val = " + std::to_string(value));
    }
    // -1 while the device has no row.
    int64_t StoredFramePtr() { return Server().Integer("select FramePtr from JournalParam where Device = 1"); }

    bool LogHas(const std::string& text) { return Log().find(text) != std::string::npos; }

    // From here on a commit whose transaction finds `condition` true counts
    // itself in the sequence CommitSeen, then waits on the server for a row
    // that another transaction holds (a trigger on commit) until OpenGate.
    // `db` is connected anew: a connection takes the database's triggers as
    // they are when it is made.
    void GateCommitsWhere(const std::string& condition)
    {
        Server().Execute("create table CommitGate (Id integer)");
        Server().Execute("create sequence CommitSeen");
        Server().Execute("insert into CommitGate values (1)");
        Server().Execute("create trigger HoldCommit on transaction commit as declare seen bigint; begin if (" +
                         condition +
                         ") then begin seen = gen_id(CommitSeen, 1); update CommitGate set Id = Id; end end");
        db = NewInstance();
        ASSERT_TRUE(Connect(db.Get())) << Log();
        gateConnection_ = std::make_unique<TestSupport::DirectConnection>(path, server_, password_);
        gate_ = std::make_shared<Vaultra::Fb::Transaction>(gateConnection_->Connection());
        gate_->Start();
        Vaultra::Fb::Statement(gate_).ExecuteImmediate("update CommitGate set Id = 2");
    }

    // Whether `call` has come to a commit that waits at the gate; false when
    // it returned first, or not within a minute.
    bool WaitsAtTheGate(const TestSupport::WatchedCall& call)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!call.Returned() && std::chrono::steady_clock::now() < deadline) {
            if (Server().Integer("select gen_id(CommitSeen, 0) from rdb$database") > 0)
                return !call.Returned();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    void OpenGate()
    {
        if (gate_)
            gate_->Rollback();
        gate_.reset();
        gateConnection_.reset();
    }

    std::string server_;
    std::string password_;
    std::string throughLine_;
    std::unique_ptr<TestSupport::HeldLine> line_;

private:
    std::unique_ptr<TestSupport::DirectConnection> server_direct_;
    std::unique_ptr<TestSupport::DirectConnection> gateConnection_;
    std::shared_ptr<Vaultra::Fb::Transaction> gate_;
};

// A write in a transaction of its own, or a batch in the caller's
// transaction, whose server stops answering: aborted after its cancel, every
// call fails at once (none waits in a new connection for the server to come
// back), and nothing of it is stored. The next call connects anew.
enum class Batch { OwnTransaction, CallersTransaction };

void PrintTo(Batch batch, std::ostream* out)
{
    *out << (batch == Batch::OwnTransaction ? "OwnTransaction" : "CallersTransaction");
}

class AbortedBatchTest : public HeldServerTest, public ::testing::WithParamInterface<Batch> {};

TEST_P(AbortedBatchTest, FailsAtOnceAndTheNextCallConnectsAnew)
{
    const bool callers = GetParam() == Batch::CallersTransaction;
    std::vector<bool> answers;
    ASSERT_TRUE(EndsAtACancel(
        [&] {
            if (callers)
                answers.push_back(db->StartTransaction());
        },
        [&] {
            answers.push_back(db->AddIntTagList(1, Records(1)));
            if (callers) {
                db->SetFramePtr(1, 7);
                answers.push_back(db->AddIntTagList(1, Records(2)));
                answers.push_back(db->CommitTransaction());
            }
        }))
        << "the batch waited for the held server\n"
        << Log();
    const std::vector<bool> expected =
        callers ? std::vector<bool>{true, false, false, false} : std::vector<bool>{false};
    EXPECT_EQ(answers, expected);
    EXPECT_FALSE(LogHas(kConnectAgain)) << "not within the aborted call\n" << Log();

    ASSERT_TRUE(ServerSettles());
    EXPECT_EQ(Stored(1) + Stored(2), 0);
    EXPECT_EQ(StoredFramePtr(), -1);
    EXPECT_TRUE(db->AddIntTagList(1, Records(3))) << Log();
    EXPECT_EQ(Stored(3), kRecords);
    EXPECT_TRUE(LogHas(kConnectAgain)) << Log();
}

INSTANTIATE_TEST_SUITE_P(Batches, AbortedBatchTest, ::testing::Values(Batch::OwnTransaction, Batch::CallersTransaction),
                         [](const ::testing::TestParamInfo<Batch>& info) {
                             return ::testing::PrintToString(info.param);
                         });

// A connect waits for a server that accepts connections and answers nothing
// as long as the time-out of its whole connect, unless a cancel ends it:
// the first connect of an instance, and the one of the call after an abort.
enum class Connecting { First, Again };

void PrintTo(Connecting connecting, std::ostream* out)
{
    *out << (connecting == Connecting::First ? "First" : "Again");
}

class SilentServerConnectTest : public HeldServerTest, public ::testing::WithParamInterface<Connecting> {};

TEST_P(SilentServerConnectTest, EndsAtACancel)
{
    auto instance = GetParam() == Connecting::First ? NewInstance() : db;
    if (GetParam() == Connecting::Again) {
        // Its connection given up; the connect below meets the line held
        // again.
        bool added = true;
        ASSERT_TRUE(EndsAtACancel([] {}, [&] { added = db->AddIntTagList(1, Records(1)); })) << Log();
        ASSERT_FALSE(added);
    }
    bool answered = true;
    ASSERT_TRUE(EndsAtACancel([] {},
                              [&] {
                                  CommonData::Device device;
                                  device.SN = 1;
                                  answered = GetParam() == Connecting::First ? Connect(instance.Get())
                                                                             : instance->GetDevice(device);
                              }))
        << "the connect waited for the held server\n"
        << Log();
    EXPECT_FALSE(answered);

    line_->Release();
    CommonData::Device device;
    device.SN = 1;
    if (GetParam() == Connecting::First) {
        ASSERT_TRUE(Connect(instance.Get())) << Log();
    }
    EXPECT_TRUE(instance->GetDevice(device)) << Log();
}

INSTANTIATE_TEST_SUITE_P(Connects, SilentServerConnectTest, ::testing::Values(Connecting::First, Connecting::Again),
                         [](const ::testing::TestParamInfo<Connecting>& info) {
                             return ::testing::PrintToString(info.param);
                         });

// The commit went out and its reply never came: the server may carry it out
// once it goes on, so the answer false says so. Whatever the server did,
// it did all of the transaction or none of it.
TEST_F(HeldServerTest, AnAbortedCommitSaysItMayStillBeCarriedOut)
{
    bool committed = true;
    ASSERT_TRUE(EndsAtACancel(
        [&] {
            ASSERT_TRUE(db->StartTransaction());
            ASSERT_TRUE(db->AddIntTagList(1, Records(1)));
            db->SetFramePtr(1, 7);
        },
        [&] { committed = db->CommitTransaction(); }))
        << Log();
    EXPECT_FALSE(committed);
    EXPECT_TRUE(LogHas("(Предупреждение) - Ответ на применение транзакции не получен: она может быть применена"))
        << Log();

    ASSERT_TRUE(ServerSettles());
    const bool landed = Stored(1) == kRecords;
    EXPECT_EQ(Stored(1), landed ? kRecords : 0);
    EXPECT_EQ(StoredFramePtr(), landed ? 7 : -1);
    int framePtr = -1;
    EXPECT_TRUE(db->GetFramePtr(1, framePtr)) << "the next call connects anew\n" << Log();
    EXPECT_EQ(framePtr, landed ? 7 : 0);
}

// A write in a transaction of its own whose commit went out and whose reply
// never came says so as the caller's commit does: the server makes the
// commit wait, the line is held, and the cancel's abort cuts the reply; once
// the server goes on it carries the commit out.
TEST_F(HeldServerTest, AnAbortedCommitOfAnOwnTransactionSaysItMayStillBeCarriedOut)
{
    GateCommitsWhere("exists(select * from IntTag where Device = 1 and Val = 1)");
    bool added = true;
    TestSupport::WatchedCall call([&] { added = db->AddIntTagList(1, Records(1)); });
    ASSERT_TRUE(WaitsAtTheGate(call)) << Log();
    line_->Hold();
    Vaultra::CancelLocalOperations();
    EXPECT_TRUE(call.Returns([&] { OpenGate(); })) << "the abort ended the write\n" << Log();
    OpenGate();
    EXPECT_FALSE(added);
    EXPECT_TRUE(LogHas("(Предупреждение) - Ответ на применение транзакции не получен: она может быть применена"))
        << Log();

    ASSERT_TRUE(ServerSettles());
    EXPECT_EQ(Stored(1), kRecords) << "carried out once the server went on";
}

// A writer creates the table it lacks and goes on whether or not that
// worked. A creation whose commit met the abort leaves the rest of the call
// failing at once: no step after the abort connects anew, which would wait
// for the held server past the cancel.
TEST_F(HeldServerTest, AWriterWhoseTableCreationMetTheAbortFailsAtOnce)
{
    // Only the transaction that creates the table.
    GateCommitsWhere(
        "exists(select * from rdb$relations where rdb$relation_name = 'INTTAG' "
        "and rdb$record_version = current_transaction)");
    Server().Execute("drop table IntTag");
    bool added = true;
    TestSupport::WatchedCall call([&] { added = db->AddIntTagList(1, Records(1)); });
    ASSERT_TRUE(WaitsAtTheGate(call)) << Log();
    line_->Hold();
    Vaultra::CancelLocalOperations();
    EXPECT_TRUE(call.Returns([&] { line_->Release(); })) << "the call waited for the held server\n" << Log();
    EXPECT_FALSE(added);
    EXPECT_FALSE(LogHas(kConnectAgain)) << "not within the aborted call\n" << Log();
    OpenGate();
    ASSERT_TRUE(ServerSettles());
}

// An operation whose table check met the abort fails, and does nothing more:
// none of its later steps is traced, and none connects anew.
TEST_F(HeldServerTest, AnAbortedTableCheckEndsTheOperation)
{
    Server().Execute("insert into ObjectGroup values (GEN_ID(gen_group_id, 1), 'Old', '')");
    struct Case {
        const char* operation;
        std::function<bool(Vaultra::IDatabase&)> call;
        const char* laterStep;  // what a failure after the check traces
    };
    CommonData::Device device;
    device.SN = 2;
    device.Group = "Old";
    CommonData::DeviceGroup group;
    group.Name = "New";
    const Case cases[] = {
        {"AddDevice", [&](Vaultra::IDatabase& d) { return d.AddDevice(device); }, "Невозможно добавить устройство"},
        {"GetGroupList",
         [](Vaultra::IDatabase& d) {
             std::vector<CommonData::DeviceGroup> groups;
             return d.GetGroupList(groups);
         },
         "Невозможно чтение списка групп"},
        {"AddGroup", [&](Vaultra::IDatabase& d) { return d.AddGroup(group); }, "Невозможно добавление группы"},
        {"RemoveGroup", [](Vaultra::IDatabase& d) { return d.RemoveGroup("Old"); }, "Невозможно удаление группы"},
        {"GetGroupDeviceList",
         [](Vaultra::IDatabase& d) {
             std::vector<CommonData::Device> devices;
             return d.GetGroupDeviceList("Old", devices);
         },
         "Невозможно чтение списка объектов группы"},
    };
    for (const Case& c : cases) {
        std::string::size_type before = 0;
        bool answered = true;
        ASSERT_TRUE(EndsAtACancel(
            [&] {
                // Connected anew after the abort before, with the line open.
                CommonData::Device known;
                known.SN = 1;
                ASSERT_TRUE(db->GetDevice(known)) << Log();
                before = Log().size();
            },
            [&] { answered = c.call(*db); }))
            << c.operation << "\n"
            << Log();
        EXPECT_FALSE(answered) << c.operation;
        const std::string traced = Log().substr(before);
        EXPECT_NE(traced.find("Невозможно проверить наличие таблицы"), std::string::npos) << c.operation << traced;
        EXPECT_EQ(traced.find(c.laterStep), std::string::npos) << c.operation << traced;
        EXPECT_EQ(traced.find(kConnectAgain), std::string::npos) << c.operation << traced;
    }
    ASSERT_TRUE(ServerSettles());
    EXPECT_EQ(Server().Strings("select Name from ObjectGroup order by Name"), std::vector<std::string>{"Old"});
    EXPECT_EQ(Server().Integer("select count(*) from Device where SN = 2"), 0);
}

// A caller that commits after a call of its transaction failed on an aborted
// connection is told false: the transaction ended with the connection, and
// nothing of it is stored, not even what went in before the abort.
TEST_F(HeldServerTest, ACommitAfterTheConnectionWasGivenUpAnswersFalse)
{
    bool added = false;
    bool committed = true;
    ASSERT_TRUE(EndsAtACancel(
        [&] {
            ASSERT_TRUE(db->StartTransaction());
            ASSERT_TRUE(db->AddIntTagList(1, Records(1)));
        },
        [&] {
            added = db->AddIntTagList(1, Records(2));
            committed = db->CommitTransaction();
        }))
        << Log();
    EXPECT_FALSE(added);
    EXPECT_FALSE(committed);
    ASSERT_TRUE(ServerSettles());
    EXPECT_EQ(Stored(1) + Stored(2), 0);
}

// The position setters report nothing: one that a cancel ended inside the
// caller's transaction (here while the server makes it wait for a row that
// another transaction holds; the line stays open, and no abort comes) keeps
// that transaction from committing, so that its commit never answers true
// without the value.
struct Setter {
    const char* column;
    void (Vaultra::IDatabase::*set)(int, int);
};

void PrintTo(const Setter& setter, std::ostream* out)
{
    *out << setter.column;
}

class CancelledSetterTest : public HeldServerTest, public ::testing::WithParamInterface<Setter> {};

TEST_P(CancelledSetterTest, KeepsTheCallersTransactionFromCommitting)
{
    Server().Execute("insert into JournalParam values(1, 1, 1, 1)");
    TestSupport::DirectConnection holder(path, server_, password_);
    auto holding = std::make_shared<Vaultra::Fb::Transaction>(holder.Connection());
    holding->Start();
    Vaultra::Fb::Statement(holding).ExecuteImmediate(std::string("update JournalParam set ") + GetParam().column +
                                                     " = 2 where Device = 1");

    // The caller's transaction stays on the thread that started it.
    bool started = false;
    bool added = false;
    bool committed = true;
    {
        TestSupport::WatchedCall caller([&] {
            started = db->StartTransaction();
            added = db->AddIntTagList(1, Records(1));
            (db.Get()->*GetParam().set)(1, 9);
            committed = db->CommitTransaction();
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (Server().Integer("select count(*) from mon$statements where mon$state = 1 "
                                "and mon$sql_text starting with 'update JournalParam'") == 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Vaultra::CancelLocalOperations();
        EXPECT_TRUE(caller.Returns([&] { holding->Rollback(); })) << "the cancel ended the write\n" << Log();
    }
    holding->Rollback();

    EXPECT_TRUE(started && added);
    EXPECT_FALSE(committed) << Log();
    EXPECT_EQ(Server().Strings("select FramePtr || ',' || RotationCount || ',' || SessionID from JournalParam"),
              std::vector<std::string>{"1,1,1"});
    EXPECT_EQ(Stored(1), 0) << "nothing of the transaction";
    (db.Get()->*GetParam().set)(1, 9);
    EXPECT_EQ(Server().Integer(std::string("select ") + GetParam().column + " from JournalParam"), 9)
        << "the next write, in a transaction of its own";
}

INSTANTIATE_TEST_SUITE_P(Setters, CancelledSetterTest,
                         ::testing::Values(Setter{"FramePtr", &Vaultra::IDatabase::SetFramePtr},
                                           Setter{"RotationCount", &Vaultra::IDatabase::SetRotationCount},
                                           Setter{"SessionID", &Vaultra::IDatabase::SetSessionID}),
                         [](const ::testing::TestParamInfo<Setter>& info) { return std::string(info.param.column); });

}  // namespace
