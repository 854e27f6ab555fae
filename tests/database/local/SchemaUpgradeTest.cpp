#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/Cp1251.h"
#include "database/DatabaseTesting.h"
#include "database/firebird/Attachment.h"
#include "database/firebird/Statement.h"
#include "database/firebird/Transaction.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/support/BlockedThread.h"

namespace {

using Strings = std::vector<std::string>;

const char* const kDeviceColumns =
    "select trim(rdb$field_name) from rdb$relation_fields where rdb$relation_name = 'DEVICE' "
    "order by rdb$field_position";

class SchemaUpgradeTest : public TestSupport::LocalDatabaseTest {
protected:
    void Build(const std::string& script, const std::string& extraSql = "")
    {
        TestSupport::BuildWithIsql(path, {script, "old-records.sql"}, extraSql);
    }

    void Connect()
    {
        db = NewInstance();
        ASSERT_TRUE(db->Connect("", path.c_str(), "SYSDBA", "", false)) << Log();
    }

    std::string Version() { return Direct().Strings("select HVersion || '.' || LVersion from DBVersion").at(0); }

    void ExpectUpgradedTo16()
    {
        auto& sql = Direct();
        EXPECT_EQ(Version(), "1.6");
        EXPECT_EQ(sql.Strings(kDeviceColumns), (Strings{"SN", "NAME", "NOTES", "COMPORT", "BAUDRATE",
                                                         "CLEARDEVAFTERREAD", "CARDCODE", "OBJECTGROUP"}));
        EXPECT_EQ(sql.Integer("select gen_id(Gen_Group_ID, 0) from rdb$database"), 2);
        // The group's name is stored as Windows-1251 bytes.
        EXPECT_EQ(sql.Strings("select id || ',' || Name || ',' || Notes from ObjectGroup"),
                  Strings{Common::Utf8ToCp1251("1,Группа,")});
        EXPECT_EQ(sql.Strings("select SN || ':' || ObjectGroup from Device order by SN"), (Strings{"1:1", "2:1"}));
        EXPECT_EQ(sql.Integer("select count(*) from rdb$relation_constraints where rdb$constraint_name = "
                              "'FK_DEVICEGROUP'"),
                  0)
            << "an upgraded Device table gets no foreign key to its group";
        EXPECT_EQ(sql.Integer("select count(*) from rdb$relations where rdb$relation_name in ('DIESEL', 'SYS', "
                              "'BITTAG', 'BYTETAG', 'INTTAG', 'FLOATTAG', 'OBJECTGROUP')"),
                  7)
            << "the base tables are completed";
        EXPECT_EQ(sql.Integer("select Speed from GPS where Device = 1"), 40) << "stored records stay";
        EXPECT_EQ(sql.Integer("select FramePtr from JournalParam where Device = 1"), 100);
        EXPECT_EQ(sql.Strings("select Name from Device where SN = 1"), Strings{"Truck 1"});
    }
};

struct OldDatabase {
    const char* name;
    const char* script;
    const char* extraSql;
};

void PrintTo(const OldDatabase& old, std::ostream* out)
{
    *out << old.name;
}

class UpgradeFromVersion : public SchemaUpgradeTest, public ::testing::WithParamInterface<OldDatabase> {};

TEST_P(UpgradeFromVersion, ReachesVersion16WithEveryDeviceInTheFirstGroup)
{
    Build(GetParam().script, GetParam().extraSql);
    Connect();
    ExpectUpgradedTo16();
}

// The attach fails once, the create then fails on the file that is there, and
// the connect attaches again: the database it finds is upgraded like any
// attached one. Creating only the missing tables would leave Device without
// its new columns, and an unversioned database marked 1.6 for good.
TEST_P(UpgradeFromVersion, ReachesVersion16AlsoWhenAttachedOnlyAfterTheCreateFailed)
{
    Build(GetParam().script, GetParam().extraSql);
    db = NewInstance();
    ASSERT_TRUE(Vaultra::Testing::FailClientCall(db, 1));
    ASSERT_TRUE(db->Connect("", path.c_str(), "SYSDBA", "", true)) << Log();
    ASSERT_TRUE(Vaultra::Testing::ClientCallFailed(db)) << "the first attach failed";
    ExpectUpgradedTo16();
}

INSTANTIATE_TEST_SUITE_P(OldDatabases, UpgradeFromVersion,
                         ::testing::Values(OldDatabase{"v13", "schema-1.3.sql", ""},
                                           OldDatabase{"v14", "schema-1.4.sql", ""},
                                           OldDatabase{"v15", "schema-1.5.sql", ""},
                                           // Older still: no version table at all.
                                           OldDatabase{"Unversioned", "schema-1.3.sql", "drop table DBVersion;"}),
                         [](const ::testing::TestParamInfo<OldDatabase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SchemaUpgradeTest, StepAlreadyAppliedIsSkippedAndTheLaterStepsRun)
{
    Build("schema-1.3.sql", "alter table Device add ClearDevAfterRead smallint;");
    Connect();
    ExpectUpgradedTo16();
}

TEST_F(SchemaUpgradeTest, HalfDoneGroupStepIsCompletedWithoutUndoingIt)
{
    Build("schema-1.5.sql",
          "create table ObjectGroup(id integer not null,Name varchar(255),Notes varchar(255));\n"
          "alter table ObjectGroup add constraint PK_Group primary key (id);\n"
          "create generator Gen_Group_ID;\n"
          "set generator Gen_Group_ID to 7;\n"
          "alter table Device add ObjectGroup integer;\n"
          "commit;\n"
          "insert into ObjectGroup values(1, 'Own', 'n');\n"
          "insert into ObjectGroup values(5, 'Other', '');\n"
          "update Device set ObjectGroup = 5 where SN = 2;\n");
    Connect();
    auto& sql = Direct();
    EXPECT_EQ(Version(), "1.6");
    EXPECT_EQ(sql.Strings("select id || ',' || Name from ObjectGroup order by id"), (Strings{"1,Own", "5,Other"}));
    EXPECT_EQ(sql.Strings("select SN || ':' || ObjectGroup from Device order by SN"), (Strings{"1:1", "2:5"}));
    EXPECT_EQ(sql.Integer("select gen_id(Gen_Group_ID, 0) from rdb$database"), 7) << "never set back";
}

TEST_F(SchemaUpgradeTest, FailedStepLeavesTheVersionAsItWas)
{
    // A table ObjectGroup of another shape: the group step cannot succeed.
    Build("schema-1.5.sql", "create table ObjectGroup(Title varchar(10));");
    Connect();
    EXPECT_EQ(Version(), "1.5") << "not marked 1.6 without its groups";
    EXPECT_NE(Log().find("Ошибка обновления структуры базы данных"), std::string::npos) << Log();
}

TEST_F(SchemaUpgradeTest, NewerVersionIsLeftAlone)
{
    CreateDatabase();
    db->Disconnect();
    Direct().Execute("update DBVersion set HVersion = 2, LVersion = 0");
    Connect();
    EXPECT_EQ(Version(), "2.0");
    EXPECT_EQ(Direct().Integer("select count(*) from ObjectGroup"), 0);
}

TEST_F(SchemaUpgradeTest, VersionTableWithoutItsRowGetsOne)
{
    Build("schema-1.5.sql", "delete from DBVersion;");
    Connect();
    ExpectUpgradedTo16();
    EXPECT_EQ(Direct().Integer("select count(*) from DBVersion"), 1);
}

// Two connections that find the row missing at once: the one that comes
// second waits until the first has written it, then finds it, so the version
// stays in one row.
TEST_F(SchemaUpgradeTest, ARowBeingWrittenElsewhereIsNotWrittenTwice)
{
    CreateDatabase();
    db->Disconnect();
    Direct().Execute("delete from DBVersion");

    Vaultra::Fb::ConnectionParams params;
    params.database = path;
    params.user = "SYSDBA";
    auto other = std::make_shared<Vaultra::Fb::Attachment>(params);
    other->Attach();
    auto writing = std::make_shared<Vaultra::Fb::Transaction>(other);
    writing->Start();
    Vaultra::Fb::Statement(writing).ExecuteImmediate("insert into DBVersion values(1, 6)");

    std::atomic<bool> connected{false};
    std::atomic<pid_t> tid{0};
    std::thread connecting([&] {
        tid = TestSupport::CurrentThreadId();
        Connect();
        connected = true;
    });
    // Without the wait the connection adds a row of its own and is done.
    ASSERT_TRUE(TestSupport::WaitUntilFinishedOrBlocked(connected, tid));
    writing->Commit();
    connecting.join();
    EXPECT_EQ(Direct().Integer("select count(*) from DBVersion"), 1);
    EXPECT_EQ(Version(), "1.6");
}

using Vaultra::Testing::ClientCallFault;

class ConnectCallFaults : public SchemaUpgradeTest, public ::testing::WithParamInterface<ClientCallFault> {};

// Every client call of a connect to a current database is failed in turn
// (undone, or done with its reply lost), until a connect reaches no failure.
// A connect may fail, but the database stays as it was: a table check that
// failed is never a missing table, which would run the upgrade on it and put
// every device without a group into a new group 1.
TEST_P(ConnectCallFaults, LeaveACurrentDatabaseAsItWas)
{
    CreateDatabase();
    db->Disconnect();
    auto& sql = Direct();
    // A device without a group, and no group 1.
    sql.Execute("insert into ObjectGroup values(5, 'Own', '')");
    sql.Execute("insert into Device (SN, Name) values(1, 'Truck 1')");
    const char* const groups = "select id || ',' || Name from ObjectGroup order by id";
    const char* const devices = "select SN || ':' || coalesce(ObjectGroup, 0) from Device order by SN";
    long points = 0;
    for (long call = 1;; ++call) {
        SCOPED_TRACE("client call " + std::to_string(call) + " failed");
        auto instance = NewInstance();
        ASSERT_TRUE(Vaultra::Testing::FailClientCall(instance, call, GetParam()));
        const bool connected = instance->Connect("", path.c_str(), "SYSDBA", "", true);
        const bool reached = Vaultra::Testing::ClientCallFailed(instance);
        instance->Disconnect();
        EXPECT_EQ(Version(), "1.6");
        EXPECT_EQ(sql.Strings(groups), Strings{"5,Own"}) << Log();
        EXPECT_EQ(sql.Strings(devices), Strings{"1:0"});
        if (!reached) {
            EXPECT_TRUE(connected) << Log();
            break;
        }
        ++points;
        if (HasFailure())
            break;
    }
    std::cout << "failure points tried: " << points << "\n";
    // Both table checks of the version (the upgrade's and the base tables')
    // and those of the ten other tables.
    EXPECT_GT(points, 70);
}

INSTANTIATE_TEST_SUITE_P(Faults, ConnectCallFaults,
                         ::testing::Values(ClientCallFault::NotDone, ClientCallFault::ReplyLost),
                         TestSupport::ClientCallFaultName);

}  // namespace
