// The archiver's settings, connection and the failures before any record is
// read, with the texts its trace log shows.

#include <gtest/gtest.h>
#include <unistd.h>

#include "common/Paths.h"
#include "tests/archiver/ArchiverFixture.h"

namespace ArchiverTests {
namespace {

using ArchiverService::ArchiverFactory;

class Archiver : public ArchiverTest {};

TEST_F(Archiver, OnePerProcess)
{
    EXPECT_EQ(ArchiverFactory::CreateInstance(), ArchiverFactory::CreateInstance());
    EXPECT_EQ(ArchiverFactory::CreateInstance(), archiver_.Get());
}

TEST_F(Archiver, DefaultSettingsPointAtTheUsersArchiveDatabase)
{
    DatabaseSettings settings;
    ASSERT_TRUE(archiver_->GetParams(settings));
    EXPECT_EQ(settings.connectionType, 0);
    EXPECT_EQ(settings.server, "");
    EXPECT_EQ(settings.user, "SYSDBA");
    EXPECT_FALSE(settings.password.empty());
    EXPECT_EQ(settings.port, 10000);
    EXPECT_EQ(settings.database, folder_.Path() + "/Norvath/Archiver.fdb");
    EXPECT_FALSE(archiver_->GetSplitFrameRead());
    archiver_->SetSplitFrameRead(true);
    EXPECT_TRUE(archiver_->GetSplitFrameRead());
    EXPECT_FALSE(archiver_->ReservedOperation1(1, 2));
    EXPECT_FALSE(archiver_->ReservedOperation4(1, 2));
    EXPECT_FALSE(archiver_->ReservedOperation5(1));

    // The first use creates that database.
    AddRing(64, 4);
    Write(3);
    archiver_->ArchiveDevice(Object());
    EXPECT_FALSE(TestSupport::ReadFile(settings.database).empty()) << ArchiverLog() << VaultraLog();
    // The built-in password is never traced.
    EXPECT_EQ(ArchiverLog().find(settings.password), std::string::npos);
}

TEST_F(Archiver, SetParamsTracesTheSettingsButNoPassword)
{
    DatabaseSettings settings;
    settings.connectionType = 1;
    settings.server = "https://operator:s3cret@archive.example:8443/service?x=1";
    settings.user = "clerk";
    settings.password = "pa55word";
    settings.database = "telemetry";
    settings.port = 7;
    EXPECT_TRUE(archiver_->SetParams(settings));
    settings.connectionType = 2;
    settings.server = "naming.example";
    EXPECT_TRUE(archiver_->SetParams(settings));
    settings.connectionType = 0;
    EXPECT_TRUE(archiver_->SetParams(settings));

    DatabaseSettings read;
    ASSERT_TRUE(archiver_->GetParams(read));
    EXPECT_EQ(read.server, "naming.example");
    EXPECT_EQ(read.port, 7);
    EXPECT_EQ(read.password, "pa55word");
    EXPECT_EQ(read.database, "telemetry");

    EXPECT_EQ(LogRecords(),
              Strings({"(Отладка) - Установка параметров и подключение к базе данных",
                       "(Отладка) - Тип подключения: SOAP, сервер: https://archive.example:8443/service?x=1, "
                       "пользователь: clerk, база данных: telemetry",
                       "(Отладка) - Установка параметров и подключение к базе данных",
                       "(Отладка) - Тип подключения: , сервер: naming.example, пользователь: clerk, база данных: "
                       "telemetry",
                       "(Отладка) - Установка параметров и подключение к базе данных",
                       "(Отладка) - Тип подключения: локальное, сервер: naming.example, пользователь: clerk, "
                       "база данных: telemetry"}));
    std::string log = ArchiverLog();
    EXPECT_EQ(log.find("pa55word"), std::string::npos);
    EXPECT_EQ(log.find("s3cret"), std::string::npos);
    EXPECT_EQ(log.find("Archiver файл трассировки ()"), 0u) << log;
}

// An unreachable web service and the CORBA type, which is not built yet: no
// database, nothing tried on the line.
TEST_F(Archiver, RemoteConnectionsThatCannotBeMade)
{
    // Nothing listens on port 1.
    const std::pair<int, const char*> remotes[] = {{1, "http://127.0.0.1:1/x"}, {2, "127.0.0.1"}};
    for (const auto& remote : remotes) {
        DatabaseSettings settings;
        settings.connectionType = remote.first;
        settings.server = remote.second;
        settings.port = 1;
        archiver_->SetParams(settings);
        EXPECT_FALSE(archiver_->ArchiveDevice(Object()));
        archiver_->ArchiveOnce();
    }
    Strings records = LogRecords();
    Strings errors;
    for (const std::string& record : records) {
        if (record.rfind("(Ошибка)", 0) == 0)
            errors.push_back(record);
    }
    EXPECT_EQ(errors, Strings(4, "(Ошибка) - Ошибка объекта базы данных"));
    EXPECT_NE(VaultraLog().find("Проверка связи с базой данных http://127.0.0.1:1/x"), std::string::npos);
    EXPECT_TRUE(Logged("(Сообщение) - Архивирование устройства: 4021"));
    EXPECT_TRUE(Logged("(Сообщение) - Архивирование единожды"));
    // Nothing was tried on the line.
    EXPECT_EQ(logger_.RequestCount(), 0u);
}

// The process's one archiver stores where the settings it was last handed
// point: another database, or the same one connected anew after its
// connection was closed.
TEST_F(Archiver, StoresWhereItsSettingsPoint)
{
    UseTestDatabase();
    AddRing(64, 4);
    Write(3);
    ASSERT_TRUE(Archive()) << ArchiverLog();
    const std::string first = path_;

    path_ = folder_.File("second.fdb");
    UseTestDatabase();
    Write(2);
    ASSERT_TRUE(Archive()) << ArchiverLog();
    // A database without a position for the device reads the journal whole.
    EXPECT_EQ(StoredRecords(), Range(0, 5));
    EXPECT_EQ(TestSupport::DirectConnection(first, "", settings_.password).Integer("select count(*) from IntTag"), 3);

    db_->Disconnect();
    archiver_->SetParams(settings_);
    Write(1);
    ASSERT_TRUE(Archive()) << ArchiverLog();
    EXPECT_EQ(StoredRecords(), Range(0, 6));
}

// The program hands the archiver its settings at the start of every read,
// from the reading thread: settings that name another database while a run is
// under way (here between any two of its requests to the logger, the store and
// the look before the clear among them) hold from the next run. The run's
// records, its position and the check before the clear go to the database it
// began with.
TEST_F(Archiver, ARunKeepsTheDatabaseItBeganWith)
{
    UseTestDatabase();
    AddRing(64, 4);
    Write(3);
    ASSERT_TRUE(Archive()) << ArchiverLog();
    const DatabaseSettings first = settings_;
    DatabaseSettings second = settings_;
    second.database = folder_.File("second.fdb");
    for (size_t request = 1;; ++request) {
        SCOPED_TRACE("other settings at request " + std::to_string(request));
        Write(2);
        logger_.ClearLog();
        logger_.OnRequestLogged([&](size_t count) {
            if (count == request)
                archiver_->SetParams(second);
        });
        const bool archived = Archive(true);
        logger_.OnRequestLogged(nullptr);
        ASSERT_TRUE(archived) << ArchiverLog();
        EXPECT_EQ(StoredRecords(), Written());
        EXPECT_EQ(StoredPosition(), DevicePosition());
        ASSERT_TRUE(archiver_->SetParams(first));
        if (request >= logger_.RequestCount())
            break;
    }
    EXPECT_NE(access(second.database.c_str(), F_OK), 0) << "never connected";
}

TEST_F(Archiver, APortThatCannotBeOpenedWritesNothing)
{
    UseTestDatabase();
    CommonData::Device object = Object();
    object.COMPort = "NOPORT";
    EXPECT_FALSE(archiver_->ArchiveDevice(object));
    EXPECT_TRUE(Logged("(Сообщение) - Архивирование журнала устройства: 4021"));
    EXPECT_TRUE(Logged("(Ошибка) - Невозможно открыть COM порт, NOPORT"));
    EXPECT_EQ(VaultraLog().find("Старт транзакции"), std::string::npos);
    EXPECT_EQ(StoredPosition(), (Position{-1, -1, -1}));
}

TEST_F(Archiver, ASilentDeviceCostsOneProbe)
{
    UseTestDatabase();
    UseShortTimeouts();
    EXPECT_FALSE(Archive());
    EXPECT_TRUE(Logged("(Ошибка) - Невозможно подключиться к устройству, 4021"));
    ExpectAttemptsSeen(4, Attempts::SomeMayBeDropped);
    EXPECT_EQ(StoredPosition(), (Position{-1, -1, -1}));
}

TEST_F(Archiver, ADeviceWithoutJournalGetsNoTransaction)
{
    UseTestDatabase();
    AddDevice(kSN).SetDataFlash(64, Sim::Bytes(256));
    EXPECT_FALSE(Archive(true));
    EXPECT_TRUE(Logged("(Ошибка) - Устройство 4021 не поддерживает журнал"));
    EXPECT_EQ(VaultraLog().find("Старт транзакции"), std::string::npos);
    for (const std::string& request : logger_.Requests())
        EXPECT_EQ(request.rfind("W ", 0), std::string::npos) << request;
}

}  // namespace
}  // namespace ArchiverTests
