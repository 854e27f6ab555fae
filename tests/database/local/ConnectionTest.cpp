#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "database/local/DatabaseImpl.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/database/local/FilesAtPath.h"

namespace {

using Strings = std::vector<std::string>;
using TestSupport::At;

int closeNotifications = 0;
Vaultra::IDatabase* lastClosed = nullptr;

void CountClose(Vaultra::IDatabase* instance)
{
    ++closeNotifications;
    lastClosed = instance;
}

std::vector<CommonData::GPSData> Track(int count)
{
    std::vector<CommonData::GPSData> records(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        records[size_t(i)].Time = At(2024, 1, 1, 8, i, 0);
        records[size_t(i)].Speed = i;
    }
    return records;
}

class ConnectionTest : public TestSupport::LocalDatabaseTest {
protected:
    ConnectionTest() { closeNotifications = 0; }

    int64_t GpsRows() { return Direct().Integer("select count(*) from GPS"); }
};

TEST_F(ConnectionTest, MissingDatabaseWithoutCreationLeavesNoDatabaseObject)
{
    db = NewInstance();
    EXPECT_FALSE(db->Connect("", path.c_str(), "SYSDBA", "", false));
    EXPECT_FALSE(db->IsConnected());
    std::string server = "s", database = "d", user = "u";
    db->GetConnectionInfo(server, database, user);
    EXPECT_EQ(server + database + user, "sdu") << "no database object: the names are left alone";
    EXPECT_FALSE(std::ifstream(path).good()) << "no file was created";
    std::vector<CommonData::GPSData> records;
    CommonData::CollisionIntervals collisions;
    EXPECT_FALSE(db->GetGPSDataList(1, records, nullptr, nullptr, false, collisions));
}

TEST_F(ConnectionTest, CreatesMissingDatabaseAndReportsItsNames)
{
    CreateDatabase();
    EXPECT_TRUE(db->IsConnected());
    std::string server = "x", database, user;
    db->GetConnectionInfo(server, database, user);
    EXPECT_EQ(server, "");
    EXPECT_EQ(database, path);
    EXPECT_EQ(user, "SYSDBA");
}

TEST_F(ConnectionTest, AFileThatIsNoDatabaseIsNeitherOpenedNorReplaced)
{
    {
        std::ofstream out(path, std::ios::binary);
        out << "not a database";
    }
    db = NewInstance();
    EXPECT_FALSE(db->Connect("", path.c_str(), "SYSDBA", "", true));
    EXPECT_FALSE(db->IsConnected());
    EXPECT_EQ(TestSupport::ReadFile(path), "not a database");
}

// What a connect that may create its database meets at the database's path.
// Only what a creation killed before the engine wrote its first page could
// leave there (an empty file, zeros, holes) is made anew. Any other file is
// someone's data, whatever its bytes begin its blocks with: it is kept as it
// is, and the trace names it. A database whose header page was wiped still
// holds its other pages, and is kept too.
TEST_F(ConnectionTest, OnlyAnEmptyFileOrZerosAreCreatedOver)
{
    int made = 0;
    for (const TestSupport::FileAtPath& file : TestSupport::FilesAtPath()) {
        SCOPED_TRACE(file.what);
        const std::string at = folder.File("at-" + std::to_string(made++) + ".fdb");
        TestSupport::Write(file, at);
        auto instance = NewInstance();
        const bool connected = instance->Connect("", at.c_str(), "SYSDBA", "", true);
        instance->Disconnect();
        EXPECT_EQ(connected, file.createdOver) << Log();
        if (file.createdOver && connected) {
            EXPECT_EQ(TestSupport::DirectConnection(at).Strings("select HVersion || '.' || LVersion from DBVersion"),
                      Strings{"1.6"});
        }
        if (!file.createdOver) {
            EXPECT_TRUE(TestSupport::StillThere(file, at)) << "the file was changed";
            EXPECT_NE(Log().find("the file " + at + " is there"), std::string::npos) << Log();
        }
        EXPECT_FALSE(std::ifstream(at + ".creating").good()) << "left beside it";
    }

    const std::string wiped = folder.File("wiped.fdb");
    CreateDatabaseAt(wiped, TestSupport::Schema::Created16)->Disconnect();
    std::string bytes = TestSupport::ReadFile(wiped);
    ASSERT_GT(bytes.size(), 8192u);
    bytes.replace(0, 8192, 8192, '\0');
    std::ofstream(wiped, std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_FALSE(NewInstance()->Connect("", wiped.c_str(), "SYSDBA", "", true));
    EXPECT_TRUE(TestSupport::ReadFile(wiped) == bytes) << "the database was replaced";
}

// What is no regular file at a database's path is refused at once, with the
// reason in the trace, and left as it is: nothing waits on a FIFO, reads a
// device or makes a database in a folder's place. A link leads to the file it
// names, and is never created over.
TEST_F(ConnectionTest, WhatIsNoFileIsRefusedAtOnce)
{
    CreateDatabase();
    db->Disconnect();
    const std::string text = folder.File("text.txt");
    std::ofstream(text) << "kept";
    enum class Put { Folder, Fifo, Socket, LinkToDevice, LinkToNothing, LinkToText, LinkToDatabase };
    const struct {
        Put put;
        const char* reason;  // after the path in the trace; none: it opens
    } cases[] = {
        {Put::Folder, " is a folder, not a database file"},
        {Put::Fifo, " is a FIFO, not a database file"},
        {Put::Socket, " is a socket, not a database file"},
        {Put::LinkToDevice, " is a device node, not a database file"},
        {Put::LinkToNothing, " is a link to no file, not a database file"},
        {Put::LinkToText, " is there, and is no database that opens"},
        {Put::LinkToDatabase, nullptr},
    };
    for (const auto& c : cases) {
        const std::string at = folder.File("put-" + std::to_string(int(c.put)));
        SCOPED_TRACE(at);
        int socketFd = -1;
        switch (c.put) {
        case Put::Folder:
            ASSERT_EQ(::mkdir(at.c_str(), 0700), 0);
            break;
        case Put::Fifo:
            ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
            break;
        case Put::Socket: {
            socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            ASSERT_LT(at.size(), sizeof address.sun_path);
            at.copy(address.sun_path, at.size());
            ASSERT_EQ(::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
            break;
        }
        case Put::LinkToDevice:
            ASSERT_EQ(::symlink("/dev/null", at.c_str()), 0);
            break;
        case Put::LinkToNothing:
            ASSERT_EQ(::symlink(folder.File("missing.fdb").c_str(), at.c_str()), 0);
            break;
        case Put::LinkToText:
            ASSERT_EQ(::symlink(text.c_str(), at.c_str()), 0);
            break;
        case Put::LinkToDatabase:
            ASSERT_EQ(::symlink(path.c_str(), at.c_str()), 0);
            break;
        }
        struct stat before {};
        ASSERT_EQ(::lstat(at.c_str(), &before), 0);
        auto instance = NewInstance();
        auto connect =
            std::async(std::launch::async, [&] { return instance->Connect("", at.c_str(), "SYSDBA", "", true); });
        // Only a guard against a hang: while a writer holds the FIFO, its opens
        // go on.
        if (connect.wait_for(std::chrono::minutes(2)) == std::future_status::timeout) {
            ADD_FAILURE() << "the connect hangs";
            const int writer = ::open(at.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            connect.wait();
            ::close(writer);
        }
        EXPECT_EQ(connect.get(), c.reason == nullptr) << Log();
        instance->Disconnect();
        if (socketFd >= 0)
            ::close(socketFd);
        if (c.reason) {
            EXPECT_NE(Log().find(at + c.reason), std::string::npos) << Log();
        }
        struct stat after {};
        ASSERT_EQ(::lstat(at.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
        EXPECT_EQ(after.st_mode, before.st_mode) << "replaced";
    }
    EXPECT_EQ(TestSupport::ReadFile(text), "kept");
}

// A database in a folder an operator keeps in his language is made and
// opened, whatever the locale of the process (the tests run in "C") and
// whatever encoding the path's bytes are in, ':' included.
TEST_F(ConnectionTest, ACyrillicPathIsCreatedAndOpened)
{
    for (const std::string& name :
         {std::string("Рабочий стол/База данных.fdb"), std::string("\xc4\xee\xea\xf3\xec\xe5\xed\xf2\xfb/Verdan.fdb"),
          std::string("Загрузки/отчёт:2024.fdb")}) {
        const std::string at = folder.File(name);
        SCOPED_TRACE(at);
        ASSERT_EQ(::mkdir(at.substr(0, at.rfind('/')).c_str(), 0700), 0);
        auto made = NewInstance();
        ASSERT_TRUE(made->Connect("", at.c_str(), "SYSDBA", "", true)) << Log();
        CommonData::DeviceGroup group;
        group.Name = "Kept";
        EXPECT_TRUE(made->AddGroup(group));
        made->Disconnect();

        auto opened = NewInstance();
        ASSERT_TRUE(opened->Connect("", at.c_str(), "SYSDBA", "", false)) << Log();
        std::vector<CommonData::DeviceGroup> groups;
        EXPECT_TRUE(opened->GetGroupList(groups));
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0].Name, "Kept");
        opened->Disconnect();
        struct stat file {};
        EXPECT_EQ(::lstat(at.c_str(), &file), 0);
        EXPECT_TRUE(S_ISREG(file.st_mode));
    }
}

TEST_F(ConnectionTest, DisconnectNotifiesOnceAndOnlyAfterAConnection)
{
    auto* fresh = new Vaultra::DatabaseImpl;
    Common::InterfacePtr<Vaultra::IDatabase> holder(fresh);
    fresh->SetCloseCallback(&CountClose);
    fresh->Disconnect();
    EXPECT_EQ(closeNotifications, 0);

    ASSERT_TRUE(fresh->Connect("", path.c_str(), "SYSDBA", "", true));
    fresh->Disconnect();
    EXPECT_EQ(closeNotifications, 1);
    EXPECT_EQ(lastClosed, holder.Get());
    EXPECT_FALSE(fresh->IsConnected());
    std::string server, database, user;
    fresh->GetConnectionInfo(server, database, user);
    EXPECT_EQ(database, path) << "the names outlive the connection";

    // Operations on the detached database fail cleanly.
    EXPECT_FALSE(fresh->AddSysDataList(1, {}));
    CommonData::GPSData current;
    EXPECT_FALSE(fresh->GetCurrentGPSData(1, current));
}

TEST_F(ConnectionTest, CheckConnectionLeavesTheInstanceAlone)
{
    CreateDatabase();
    db->Disconnect();
    auto probe = NewInstance();
    EXPECT_TRUE(probe->CheckConnection("", path.c_str(), "SYSDBA", ""));
    EXPECT_FALSE(probe->IsConnected());
    std::string server = "s", database = "d", user = "u";
    probe->GetConnectionInfo(server, database, user);
    EXPECT_EQ(database, "d");
    EXPECT_FALSE(probe->CheckConnection("", folder.File("missing.fdb").c_str(), "SYSDBA", ""));
    EXPECT_FALSE(std::ifstream(folder.File("missing.fdb")).good());
}

TEST_F(ConnectionTest, OuterTransactionCommitsOrRollsBackEverything)
{
    CreateDatabase();
    Direct().AddDevice(1);

    db->StartTransaction();
    ASSERT_TRUE(db->AddGPSDataList(1, Track(2)));
    ASSERT_TRUE(db->AddGPSDataList(1, Track(3)));
    EXPECT_EQ(GpsRows(), 0) << "nothing is committed inside the caller's transaction";
    db->RollbackTransaction();
    EXPECT_EQ(GpsRows(), 0);

    db->StartTransaction();
    ASSERT_TRUE(db->AddGPSDataList(1, Track(2)));
    EXPECT_FALSE(db->AddGPSDataList(99, Track(1))) << "unknown device";
    ASSERT_TRUE(db->AddGPSDataList(1, Track(1)));
    db->CommitTransaction();
    EXPECT_EQ(GpsRows(), 3) << "a failed write keeps the earlier ones of the transaction";

    ASSERT_TRUE(db->AddGPSDataList(1, Track(1)));
    EXPECT_EQ(GpsRows(), 4) << "after the commit every operation commits on its own";
}

TEST_F(ConnectionTest, EndingATransactionThatWasNotStartedIsHarmless)
{
    CreateDatabase();
    db->CommitTransaction();
    db->RollbackTransaction();
    Direct().AddDevice(1);
    EXPECT_TRUE(db->AddGPSDataList(1, Track(1)));
    EXPECT_EQ(GpsRows(), 1);
    const Strings records = LogRecords();
    EXPECT_EQ(std::count(records.begin(), records.end(), "(Ошибка) - Транзакция не начата"), 2);
}

TEST_F(ConnectionTest, StartWithoutDatabaseDoesNotHoldTheInstance)
{
    db = NewInstance();
    db->StartTransaction();
    bool answered = false;
    std::thread other([&] { answered = !db->IsConnected(); });
    other.join();
    EXPECT_TRUE(answered);
}

// The exact records of a creation, a connection and a failed connection.
TEST_F(ConnectionTest, TracesConnectCreateAndFailure)
{
    CreateDatabase();
    db->Disconnect();
    db = NewInstance();
    ASSERT_TRUE(db->Connect("", path.c_str(), "SYSDBA", "", false));
    const std::string missing = folder.File("missing.fdb");
    auto failing = NewInstance();
    EXPECT_FALSE(failing->Connect("", missing.c_str(), "SYSDBA", "", false));

    Strings records = LogRecords();
    // The failures' own reasons follow the records; only their start is fixed.
    for (std::string& record : records)
        if (record.rfind("(Предупреждение) - Причина: ", 0) == 0)
            record = record.substr(0, record.find(':') + 1) + " <Firebird>";
    Strings expected = {
        "(Сообщение) - Подкючение: /" + path,
        "(Предупреждение) - Невозможно подключиться к базе данных /" + path,
        "(Предупреждение) - Причина: <Firebird>",
        "(Сообщение) - Попытка создания базы данных /" + path,
    };
    for (const char* table : {"DBVersion", "ObjectGroup", "Device", "GPS", "Diesel", "Sys", "BitTag", "ByteTag",
                              "IntTag", "FloatTag", "JournalParam"})
        expected.push_back(std::string("(Отладка) - Создание таблицы ") + table);
    expected.push_back("(Сообщение) - Отключение от базы данных " + path);
    // Destroying the disconnected first instance disconnects it once more.
    expected.push_back("(Сообщение) - Отключение от базы данных " + path);
    expected.push_back("(Сообщение) - Подкючение: /" + path);
    expected.push_back("(Сообщение) - Подкючение: /" + missing);
    expected.push_back("(Предупреждение) - Невозможно подключиться к базе данных /" + missing);
    expected.push_back("(Предупреждение) - Причина: <Firebird>");
    EXPECT_EQ(records, expected) << Log();

    const std::string log = Log();
    EXPECT_EQ(log.rfind("Vaultra файл трассировки (). Создан ", 0), 0u) << log;
    EXPECT_NE(log.find("Файл трассировки закрыт.\nVaultra файл трассировки (). Создан "), std::string::npos)
        << "every new instance opens the log again";
    EXPECT_NE(log.find("No such file or directory"), std::string::npos) << "Firebird's reason is kept";
}

}  // namespace
