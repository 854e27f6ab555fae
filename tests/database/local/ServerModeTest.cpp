/*
 * Runs the local database implementation against a Firebird server instead of an embedded file,
 * and checks the results with a separate `DirectConnection` to the same server. The fixture's
 * `SetUp` skips every test when no server was started; otherwise it keeps the server's host and
 * password for each `Connect` call. The tests cover creating a database, storing and reading rows,
 * non-ASCII paths, refused passwords, an unreachable port, and replication from a local file into
 * a server database.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "database/DatabaseFactory.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/support/FirebirdTestServer.h"

namespace {

using TestSupport::At;

// Through the Firebird server that scripts/test.sh starts on 127.0.0.1.
class ServerModeTest : public TestSupport::LocalDatabaseTest {
protected:
    void SetUp() override
    {
        // An empty result means no server is available, so the test is skipped rather than failed.
        const auto started = TestSupport::StartedFirebirdServer();
        if (!started)
            GTEST_SKIP() << TestSupport::kNoFirebirdServer;
        server = started->host;
        password = started->password;
    }

    std::string server;
    std::string password;
};

TEST_F(ServerModeTest, CreatesStoresAndReadsThroughTheServer)
{
    db = NewInstance();
    // The final true lets `Connect` create the database file; the reopening test passes false to
    // open a file that already exists.
    ASSERT_TRUE(db->Connect(server.c_str(), path.c_str(), "SYSDBA", password.c_str(), true)) << Log();
    EXPECT_TRUE(db->IsConnected());
    TestSupport::DirectConnection sql(path, server, password);
    // Version 1.6 in `DBVersion` shows that `Connect` laid down the schema while creating the file
    // through the server.
    EXPECT_EQ(sql.Strings("select HVersion || '.' || LVersion from DBVersion"), std::vector<std::string>{"1.6"});
    // `current_connection` is the helper's own attachment; a non-null remote protocol means it
    // reached the server over the network rather than opening the file embedded.
    EXPECT_EQ(sql.Integer("select mon$remote_protocol is not null from mon$attachments "
                          "where mon$attachment_id = current_connection"),
              1)
        << "the connection goes over the network";
    // Device 3 is registered first, so that tags for that serial can be stored.
    sql.AddDevice(3);

    // The second tag (11:00, default value) is earlier than the first (12:00, 0x80), so the pair
    // is out of time order. The read below yields only the 0x80 tag and one collision interval.
    std::vector<CommonData::ByteTag> tags(2);
    tags[0].Time = At(2024, 7, 1, 12, 0, 0);
    tags[0].Value = int8_t(0x80);
    tags[1].Time = At(2024, 7, 1, 11, 0, 0);
    ASSERT_TRUE(db->AddByteTagList(3, tags));
    std::vector<CommonData::ByteTag> read;
    CommonData::CollisionIntervals collisions;
    ASSERT_TRUE(db->GetByteTagList(3, -1, read, nullptr, nullptr, true, collisions));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].Value, int8_t(0x80));
    EXPECT_EQ(collisions.size(), 1u);
}

// The server's path of a database is sent as UTF-8, whatever the locale of
// the process (the tests run in "C").
TEST_F(ServerModeTest, ACyrillicPathIsCreatedAndOpenedThroughTheServer)
{
    // Only the file name is handed to `Connect`, so the Cyrillic folder is made beforehand.
    const std::string at = folder.File("Документы/Verdan.fdb");
    ASSERT_EQ(::mkdir(folder.File("Документы").c_str(), 0777), 0);
    db = NewInstance();
    ASSERT_TRUE(db->Connect(server.c_str(), at.c_str(), "SYSDBA", password.c_str(), true)) << Log();
    CommonData::DeviceGroup group;
    group.Name = "Kept";
    EXPECT_TRUE(db->AddGroup(group));
    db->Disconnect();
    // A fresh instance opened with false finds the group stored before `Disconnect`, so both
    // connects reached the same file under the same name.
    auto opened = NewInstance();
    ASSERT_TRUE(opened->Connect(server.c_str(), at.c_str(), "SYSDBA", password.c_str(), false)) << Log();
    std::vector<CommonData::DeviceGroup> groups;
    EXPECT_TRUE(opened->GetGroupList(groups));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].Name, "Kept");
    opened->Disconnect();
    // The file exists at the UTF-8 path on disk, not under some other encoding of the name.
    EXPECT_EQ(::access(at.c_str(), F_OK), 0);
}

TEST_F(ServerModeTest, WrongPasswordIsRefusedAndNeverLogged)
{
    db = NewInstance();
    // The database is created with the right password first, so the later failures come from the
    // password alone.
    ASSERT_TRUE(db->Connect(server.c_str(), path.c_str(), "SYSDBA", password.c_str(), true)) << Log();
    db->Disconnect();

    // The right password is a substring of the wrong one, so the final search for it in the log
    // also catches a logged wrong password.
    const std::string wrong = "wrong-" + password;
    auto other = NewInstance();
    EXPECT_FALSE(other->Connect(server.c_str(), path.c_str(), "SYSDBA", wrong.c_str(), true));
    EXPECT_FALSE(other->IsConnected());
    EXPECT_FALSE(other->CheckConnection(server.c_str(), path.c_str(), "SYSDBA", wrong.c_str()));
    // The right password still passes, so `CheckConnection` does not fail on every call from an
    // instance whose connect was refused.
    EXPECT_TRUE(other->CheckConnection(server.c_str(), path.c_str(), "SYSDBA", password.c_str()));
    // The factory returns null when its connect fails, not an unconnected instance.
    EXPECT_EQ(Vaultra::DatabaseFactory::CreateLocalInstance(server.c_str(), path.c_str(), "SYSDBA", wrong.c_str(),
                                                            false),
              nullptr);

    const std::string log = Log();
    // The logged error names the target as server and path joined by '/'.
    EXPECT_NE(log.find("(Ошибка) - Невозможно созадать базу данных " + server + "/" + path), std::string::npos)
        << log;
    EXPECT_EQ(log.find(password), std::string::npos) << "no password in the log";
}

TEST_F(ServerModeTest, UnreachableServerFailsCleanly)
{
    db = NewInstance();
    // In Firebird's host/port form this asks for port 1 on the loopback address; `Connect` must
    // return false and stay disconnected.
    EXPECT_FALSE(db->Connect("127.0.0.1/1", path.c_str(), "SYSDBA", password.c_str(), true));
    EXPECT_FALSE(db->IsConnected());
}

// Replication reaches its destination only through IDatabase: here a
// database on the server, filled from a local file.
TEST_F(ServerModeTest, ReplicatesALocalDatabaseIntoOneOnTheServer)
{
    CreateDatabase();
    CommonData::DeviceGroup group;
    group.Name = "trucks";
    ASSERT_TRUE(db->AddGroup(group));
    CommonData::Device device;
    device.SN = 3;
    device.Group = group.Name;
    ASSERT_TRUE(db->AddDevice(device));
    std::vector<CommonData::GPSData> track(3);
    for (int i = 0; i < 3; ++i)
        track[size_t(i)].Time = At(2024, 7, 1, 12, i, 0);
    ASSERT_TRUE(db->AddGPSDataList(3, track));
    std::vector<CommonData::DieselData> diesel(2);
    diesel[1].Number = 1;
    ASSERT_TRUE(db->AddDieselDataList(3, diesel));
    // Session 9 is expected to reappear in the server's `JournalParam` after replication.
    db->SetSessionID(3, 9);

    const std::string remotePath = folder.File("server.fdb");
    // The destination is held through the `IDatabase` interface, as `Replicate` takes it.
    Common::InterfacePtr<Vaultra::IDatabase> dest = NewInstance();
    ASSERT_TRUE(dest->Connect(server.c_str(), remotePath.c_str(), "SYSDBA", password.c_str(), true)) << Log();
    TestSupport::DirectConnection sql(remotePath, server, password);
    // A second run must leave the same counts (3 GPS rows, 2 Diesel rows), so repeating a
    // replication adds no duplicates.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(db->Replicate(dest)) << Log();
        EXPECT_EQ(sql.Integer("select count(*) from GPS where Device = 3"), 3) << "run " << run;
        EXPECT_EQ(sql.Integer("select count(*) from Diesel where Device = 3"), 2) << "run " << run;
        EXPECT_EQ(sql.Integer("select SessionID from JournalParam where Device = 3"), 9);
        EXPECT_EQ(sql.Strings("select g.Name from Device d join ObjectGroup g on g.id = d.ObjectGroup"),
                  std::vector<std::string>{"trucks"});
    }
}

}  // namespace
