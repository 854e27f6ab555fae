// The main window's database connection: the local database file on a first
// start, the configured server, unknown types, and the connect action.

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/pidfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "app/core/SettingsKeys.h"
#include "app/reports/ReportList.h"
#include "app/views/ChildWindow.h"
#include "database/DatabaseFactory.h"
#include "database/DatabaseTesting.h"
#include "database/WaitStop.h"
#include "tests/app/shell/support/ShellTest.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FirebirdTestServer.h"
#include "tests/support/FolderChanges.h"
#include "tests/support/TempFolder.h"

namespace {

class WindowConnectionTest : public ShellTest {
protected:
    // Lets go of the program's attachment, so that isql-fb may open the file.
    void release(const std::string& database)
    {
        if (Vaultra::IDatabase* instance =
                Vaultra::DatabaseFactory::CreateLocalInstance("", database.c_str(), "SYSDBA", "plumbgate", false))
            instance->Disconnect();
    }

    void createMarked(const std::string& path, int value)
    {
        createDatabaseFile(path);
        isql(path, "create table MARKER (v integer); commit; insert into MARKER values (" + std::to_string(value) +
                       "); commit;");
    }

    // 0 when the window's connect is refused, and the box names the lock,
    // while the engine's lock folder holds a lock a killed process left.
    int staleLockReported()
    {
        const std::string lockFolder = home.Path() + "/lock";
        setenv("FIREBIRD_LOCK", lockFolder.c_str(), 1);
        mkdir((home.Path() + "/common/Norvath").c_str(), 0700);
        // Made by another process: this one's engine would keep the folder's
        // files open, and with them the lock, until the process ends.
        TestSupport::ChildProcess creator;
        creator.Start({NORVATH_ENGINE_LOCK_CHILD, "connect", commonDatabase(), "60000"});
        int created = -1;
        if (!creator.AwaitEnd(created, std::chrono::minutes(1)) || created != 0) {
            std::fprintf(stderr, "the database was not made\n");
            return 1;
        }
        mkdir((home.Path() + "/keeper").c_str(), 0700);
        TestSupport::ChildProcess keeper;
        keeper.Start({NORVATH_ENGINE_LOCK_CHILD, "stale", home.Path() + "/keeper"});
        // Only a guard against a hang: the keeper gives up after two minutes.
        if (!keeper.AwaitFile(home.Path() + "/keeper/stale", std::chrono::minutes(3))) {
            std::fprintf(stderr, "no lock was left by a killed process\n");
            std::filesystem::remove_all(home.Path());
            return 1;
        }
        Vaultra::Testing::SetFolderWaitLimit(200);
        auto window = newWindow();
        // The box names the lock, the process that keeps it (the keeper, by
        // its command name as the kernel cuts it) and the way out.
        const QString expected = "Блокировку базы данных оставил завершённый процесс: " + QString::fromStdString(lockFolder);
        const QString keeps = QStringLiteral("Файл блокировки держат открытым процессы: ");
        const QString text = dialogs.shown.empty() ? QString() : dialogs.shown[0].text;
        const QStringList keepers =
            text.mid(text.indexOf(keeps) + keeps.size()).section(QLatin1Char('.'), 0, 0).split(QStringLiteral(", "));
        const bool reported = !window->database() && dialogs.kinds() == QStringList({"critical"}) &&
                              text.startsWith(expected) && text.contains(keeps) &&
                              keepers.contains(QStringLiteral("%1 (engine_lock_chi)").arg(keeper.Pid())) &&
                              text.contains(QStringLiteral("Закройте их: когда файл никто не держит открытым, "
                                                           "база данных освобождается. Затем подключитесь снова "
                                                           "(\"Подключиться к базе данных\")."));
        if (!reported)
            std::fprintf(stderr, "shown: %s\n", qPrintable(dialogs.kinds().join(", ") + ": " + text));
        // Once the keeper has ended, the connect action opens the database.
        keeper.Kill();
        window->databaseConnectAction()->trigger();
        const bool reopened = window->database() != nullptr;
        if (!reopened)
            std::fprintf(stderr, "not opened once the keeper ended: %s\n",
                         qPrintable(dialogs.shown.empty() ? QString() : dialogs.shown.back().text));
        // The process ends without its destructors.
        std::filesystem::remove_all(home.Path());
        return reported && reopened ? 0 : 1;
    }

    static bool showsIcon(const QAction& action, const char* resource)
    {
        return action.icon().pixmap(24).toImage() == QIcon(resource).pixmap(24).toImage();
    }
};

TEST_F(WindowConnectionTest, FirstStartCopiesTheTemplateAndNeverOverwrites)
{
    createMarked(programFolder().toStdString() + "/Archiver.fdb", 42);
    newWindow().reset();
    release(commonDatabase());
    EXPECT_NE(isql(commonDatabase(), "select v from MARKER;").find("42"), std::string::npos);
    // The user's own: no other user may read it.
    struct stat copy {};
    ASSERT_EQ(stat(commonDatabase().c_str(), &copy), 0);
    EXPECT_EQ(copy.st_mode & 07777, 0600u);
    EXPECT_EQ(copy.st_uid, geteuid());

    // A user copy does not replace the database already there.
    createMarked(userFolder() + "/Verdan.fdb", 7);
    auto second = newWindow();
    EXPECT_TRUE(second->database());
    second.reset();
    release(commonDatabase());
    const std::string marker = isql(commonDatabase(), "select v from MARKER;");
    EXPECT_NE(marker.find("42"), std::string::npos) << marker;
    EXPECT_EQ(marker.find("7"), std::string::npos) << marker;
    EXPECT_TRUE(dialogs.shown.empty());
}

// A first start killed while the database library created Verdan.fdb (the
// build had put no template beside the program) left a file with no page in
// it: the next start makes the database anew and opens it. A database that
// does not open for another reason (its header page wiped) is never
// replaced: the box says so and the file stays as it was.
TEST_F(WindowConnectionTest, WhatAKilledFirstStartLeftIsMadeAnewAndNothingElse)
{
    mkdir((home.Path() + "/common/Norvath").c_str(), 0700);
    createDatabaseFile(commonDatabase());
    std::string wiped = TestSupport::ReadFile(commonDatabase());
    ASSERT_GT(wiped.size(), 8192u);
    wiped.replace(0, 8192, 8192, '\0');
    std::ofstream(commonDatabase(), std::ios::binary | std::ios::trunc) << wiped;
    EXPECT_FALSE(newWindow()->database());
    EXPECT_EQ(dialogs.kinds(), QStringList({"critical"}));
    EXPECT_TRUE(TestSupport::ReadFile(commonDatabase()) == wiped) << "the database was replaced";

    std::ofstream(commonDatabase(), std::ios::binary | std::ios::trunc);
    EXPECT_TRUE(newWindow()->database());
    EXPECT_EQ(dialogs.kinds(), QStringList({"critical"})) << "no box more";
    release(commonDatabase());
    EXPECT_NE(isql(commonDatabase(), "select HVersion || '.' || LVersion from DBVersion;").find("1.6"),
              std::string::npos);
}

// What stands in the database file's place and is no database is named in
// the box, and left as it is: nothing waits on a FIFO, no file is replaced.
TEST_F(WindowConnectionTest, WhatStandsInTheDatabaseFilesPlaceIsNamedInTheBox)
{
    mkdir((home.Path() + "/common/Norvath").c_str(), 0700);
    const QString path = QString::fromStdString(commonDatabase());
    const std::string utf16 = std::string("\0T\0e\0x\0t", 8) + std::string(2048, '\0');
    const struct {
        bool fifo;
        QString box;
    } cases[] = {
        {true, "На месте файла базы данных стоит именованный канал (FIFO): " + path},
        {false, "Файл на месте базы данных не является базой данных, и программа не заменяет его новой: " + path},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box.toStdString());
        if (c.fifo)
            ASSERT_EQ(mkfifo(commonDatabase().c_str(), 0600), 0);
        else
            std::ofstream(commonDatabase(), std::ios::binary) << utf16;
        // Only a guard against a hang: while a writer holds the FIFO, its opens
        // go on.
        std::promise<void> opened;
        std::thread guard([&, done = opened.get_future()] {
            if (done.wait_for(std::chrono::minutes(2)) == std::future_status::timeout) {
                ADD_FAILURE() << "the connect hangs";
                const int writer = open(commonDatabase().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                done.wait();
                if (writer >= 0)
                    close(writer);
            }
        });
        auto window = newWindow();
        opened.set_value();
        guard.join();
        EXPECT_FALSE(window->database());
        ASSERT_FALSE(dialogs.shown.empty());
        EXPECT_EQ(dialogs.shown.back().text, c.box);
        if (!c.fifo) {
            EXPECT_TRUE(TestSupport::ReadFile(commonDatabase()) == utf16) << "the file was replaced";
        }
        window.reset();
        ASSERT_EQ(unlink(commonDatabase().c_str()), 0);
    }
}

// A home without ~/.local/share: every missing folder is made, for the user
// alone, and the template is copied as on any first start.
TEST_F(WindowConnectionTest, AFirstStartMakesTheWholePathOfTheCommonFolder)
{
    createMarked(programFolder().toStdString() + "/Archiver.fdb", 42);
    const std::string share = home.Path() + "/fresh/.local/share";
    TestSupport::ScopedEnv common("NORVATH_COMMON_DATA", share.c_str());
    newWindow().reset();
    const std::string database = share + "/Norvath/Verdan.fdb";
    release(database);
    EXPECT_NE(isql(database, "select v from MARKER;").find("42"), std::string::npos) << "not the template";
    struct stat info {};
    ASSERT_EQ(stat(database.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    for (const char* folder : {"/fresh", "/fresh/.local", "/fresh/.local/share", "/fresh/.local/share/Norvath"}) {
        ASSERT_EQ(stat((home.Path() + folder).c_str(), &info), 0) << folder;
        EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
    }
}

// A common data folder whose path holds a ':', which the engine would read
// as host:path: the template is copied there and the database opens as any
// other.
TEST_F(WindowConnectionTest, ACommonFolderWhosePathHoldsAColonOpens)
{
    createMarked(programFolder().toStdString() + "/Archiver.fdb", 42);
    const std::string share = home.Path() + "/data:2024";
    TestSupport::ScopedEnv common("NORVATH_COMMON_DATA", share.c_str());
    auto window = newWindow();
    EXPECT_TRUE(window->database());
    EXPECT_TRUE(dialogs.shown.empty());
    std::vector<CommonData::Device> devices;
    EXPECT_TRUE(window->database() && window->database()->GetDeviceList(devices));
    struct stat copy {};
    EXPECT_EQ(stat((share + "/Norvath/Verdan.fdb").c_str(), &copy), 0);
}

// Another copy of the program has the database open: its engine holds the
// file, and this one says so.
// Without a folder for its link that only the user can change, a database
// whose path holds a ':' is not opened, and the box says why.
TEST_F(WindowConnectionTest, AColonPathWithoutASafeLinksFolderIsRefusedInTheBox)
{
    createMarked(programFolder().toStdString() + "/Archiver.fdb", 42);
    const std::string share = home.Path() + "/data:2024";
    const std::string open = home.Path() + "/open";
    ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    TestSupport::ScopedEnv common("NORVATH_COMMON_DATA", share.c_str());
    TestSupport::ScopedEnv runtime("XDG_RUNTIME_DIR", open.c_str());
    TestSupport::ScopedEnv tmp("TMPDIR", open.c_str());
    EXPECT_FALSE(newWindow()->database());
    ASSERT_EQ(dialogs.kinds(), QStringList({"critical"}));
    EXPECT_TRUE(dialogs.shown[0].text.startsWith(
        "Файл базы данных открывается через ссылку, а папки для неё, которую не могут менять другие пользователи, "
        "нет: " +
        QString::fromStdString(open + ": others may write in it")))
        << dialogs.shown[0].text.toStdString();
}

TEST_F(WindowConnectionTest, ADatabaseInUseByAnotherCopyIsReportedSo)
{
    mkdir((home.Path() + "/common/Norvath").c_str(), 0700);
    createDatabaseFile(commonDatabase());
    int input[2], output[2];
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    const pid_t other = fork();
    if (other == 0) {
        dup2(input[0], 0);
        dup2(output[1], 1);
        dup2(output[1], 2);
        // Its answers unbuffered: they tell when it has the database open.
        execlp("stdbuf", "stdbuf", "-o0", "isql-fb", "-q", "-user", "SYSDBA", "-password", "plumbgate",
               commonDatabase().c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    close(output[1]);
    // It has the database open once it answers.
    const std::string ask = "select 'attached' || 'now' from rdb$database;\n";
    ASSERT_EQ(write(input[1], ask.data(), ask.size()), ssize_t(ask.size()));
    std::string answer;
    char chunk[256];
    // Or it says why it cannot.
    const auto ended = [&] {
        return answer.find("attachednow") != std::string::npos || answer.find("SQLSTATE") != std::string::npos;
    };
    for (ssize_t got; !ended() && (got = read(output[0], chunk, sizeof chunk)) > 0;)
        answer.append(chunk, size_t(got));
    ASSERT_NE(answer.find("attachednow"), std::string::npos) << answer;

    auto window = newWindow();
    EXPECT_FALSE(window->database());
    ASSERT_EQ(dialogs.kinds(), QStringList({"critical"}));
    EXPECT_EQ(dialogs.shown[0].text, "База данных открыта другой копией программы или другим процессом: " +
                                         QString::fromStdString(commonDatabase()));

    close(input[1]);
    close(output[0]);
    waitpid(other, nullptr, 0);
    // Once the other copy has let go, it opens.
    window->databaseConnectAction()->trigger();
    EXPECT_TRUE(window->database());
}

// Another process holds the database's folder (a copy hanging while it
// attaches, or anyone who may read the folder): the connect waits only so
// long and then says which folder keeps it, instead of stalling the window.
TEST_F(WindowConnectionTest, AFolderHeldByAnotherProcessIsReportedSo)
{
    const std::string folder = home.Path() + "/common/Norvath";
    mkdir(folder.c_str(), 0700);
    createDatabaseFile(commonDatabase());
    Vaultra::Testing::SetFolderWaitLimit(200);
    std::mutex mutex;
    std::condition_variable done;
    bool shown = false;
    const int held = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    // Let go after a minute in any case: a connect that waits for good then
    // goes through, and the test fails instead of hanging.
    std::thread holder([&] {
        std::unique_lock<std::mutex> lock(mutex);
        done.wait_for(lock, std::chrono::minutes(1), [&] { return shown; });
        close(held);
    });
    auto window = newWindow();
    {
        std::lock_guard<std::mutex> lock(mutex);
        shown = true;
    }
    done.notify_all();
    holder.join();
    Vaultra::Testing::SetFolderWaitLimit(30000);

    EXPECT_FALSE(window->database());
    ASSERT_EQ(dialogs.kinds(), QStringList({"critical"}));
    EXPECT_EQ(dialogs.shown[0].text, "Папка базы данных занята другой копией программы или другим процессом: " +
                                         QString::fromStdString(folder));
    // Once it has let go, it opens.
    window->databaseConnectAction()->trigger();
    EXPECT_TRUE(window->database());
}

// A copy killed in the middle of its connect left a lock of the engine's lock
// folder held that another process keeps (see engine_lock_child "stale"):
// every connect would wait for it for ever. The connect is refused after the
// folder wait, the box names the lock and the process that keeps it, and once
// that process has ended the connect action opens the database.
TEST_F(WindowConnectionTest, ALockLeftByAKilledProcessIsReportedSo)
{
    // A process of its own, started afresh, whose engine and helper use a
    // lock folder of the test's own: the user's must not be left so.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(staleLockReported()), ::testing::ExitedWithCode(0), "");
}

// The wait for a held folder ended by a stop (a signal ends the program), not
// by the folder: no box holds the end up, least of all one that calls the
// folder busy.
TEST_F(WindowConnectionTest, AWaitForTheFolderThatAStopEndsIsNoBusyFolder)
{
    const std::string folder = home.Path() + "/common/Norvath";
    mkdir(folder.c_str(), 0700);
    createDatabaseFile(commonDatabase());
    const int held = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const std::atomic<bool> stop{true};
    {
        Vaultra::WaitStop asAtASignal(&stop);
        auto window = newWindow();
        EXPECT_FALSE(window->database());
    }
    close(held);
    EXPECT_EQ(dialogs.kinds(), QStringList());
}

// The program's first start killed (kill -9) while it copies the template:
// the copy is written under a temporary name and linked to its name only
// once synced, so "Verdan.fdb" is either missing or the whole template, and
// the next start opens the database. The first start is the program itself,
// killed at events of the common folder: the temporary file made, its first
// write, the copy linked to its name.
TEST_F(WindowConnectionTest, AFirstStartKilledWhileItCopiesTheTemplateLeavesNoHalfCopy)
{
    const std::string folder = home.Path() + "/common/Norvath";
    const std::string database = folder + "/Verdan.fdb";
    const std::string templatePath = programFolder().toStdString() + "/Archiver.fdb";
    // The template the program beside it copies.
    std::filesystem::copy_file(std::filesystem::path(NORVATH_PROGRAM).parent_path() / "Archiver.fdb", templatePath);
    const std::string whole = TestSupport::ReadFile(templatePath);
    ASSERT_FALSE(whole.empty());
    const struct {
        uint32_t event;
        bool temporary;  // on the temporary file, else on "Verdan.fdb"
        const char* what;
    } points[] = {
        {IN_CREATE, true, "as the temporary file is made"},
        {IN_MODIFY, true, "at its first write"},
        {IN_CREATE, false, "as the copy is linked to its name"},
    };
    for (const auto& point : points) {
        SCOPED_TRACE(point.what);
        std::filesystem::remove_all(folder);
        mkdir(folder.c_str(), 0700);
        TestSupport::FolderChanges changes(folder);
        TestSupport::ChildProcess program;
        // A lock folder of its own: a start killed inside the engine may leave
        // a lock there.
        program.Start({NORVATH_PROGRAM}, {"FIREBIRD_LOCK=" + home.Path() + "/program-lock"});
        const bool killed = changes.KillAt(program, [&](uint32_t mask, const std::string& name) {
            return (mask & point.event) != 0 && (name != "Verdan.fdb") == point.temporary;
        });
        EXPECT_TRUE(killed) << "the program was not caught copying";
        struct stat copy {};
        if (stat(database.c_str(), &copy) == 0) {
            EXPECT_TRUE(TestSupport::ReadFile(database) == whole) << "a half copy stands as Verdan.fdb";
        }

        auto window = newWindow();
        EXPECT_TRUE(window->database());
        EXPECT_TRUE(dialogs.shown.empty());
        window.reset();
        release(database);
    }
}

TEST_F(WindowConnectionTest, UserCopyGoesBeforeTheTemplate)
{
    createMarked(programFolder().toStdString() + "/Archiver.fdb", 42);
    createMarked(userFolder() + "/Verdan.fdb", 7);
    newWindow().reset();
    release(commonDatabase());
    EXPECT_NE(isql(commonDatabase(), "select v from MARKER;").find("7"), std::string::npos);
}

TEST_F(WindowConnectionTest, WithoutTemplateOrCopyAnEmptyDatabaseIsCreated)
{
    auto window = newWindow();
    EXPECT_TRUE(window->database());
    EXPECT_TRUE(window->databaseConnectAction()->isChecked());
    window.reset();
    release(commonDatabase());
    const std::string version = isql(commonDatabase(), "select HVersion || '.' || LVersion from DBVersion;");
    EXPECT_NE(version.find("1.6"), std::string::npos) << version;
    EXPECT_TRUE(dialogs.shown.empty());
}

// The database file moved away while the program runs: disconnecting lets it
// go, and connecting again says it is missing instead of putting the
// template, or an empty database, in its place.
TEST_F(WindowConnectionTest, ADatabaseFileThatHasGoneIsReportedNotReplaced)
{
    createMarked(programFolder().toStdString() + "/Archiver.fdb", 42);
    auto window = newWindow();
    ASSERT_TRUE(window->database());
    CommonData::DeviceGroup group;
    group.Name = "Kept";
    ASSERT_TRUE(window->database()->AddGroup(group));
    const std::string moved = home.Path() + "/moved.fdb";
    ASSERT_EQ(std::rename(commonDatabase().c_str(), moved.c_str()), 0);

    window->databaseConnectAction()->trigger();
    EXPECT_FALSE(window->database());
    window->databaseConnectAction()->trigger();
    EXPECT_FALSE(window->database());
    ASSERT_EQ(dialogs.kinds(), QStringList({"critical"}));
    EXPECT_EQ(dialogs.shown[0].text, "Файл базы данных не найден: " + QString::fromStdString(commonDatabase()));
    EXPECT_FALSE(window->databaseConnectAction()->isChecked());
    EXPECT_NE(access(commonDatabase().c_str(), F_OK), 0) << "nothing put in its place";
    // Let go on disconnecting: another program may open it now.
    EXPECT_NE(isql(moved, "select Name from ObjectGroup;").find("Kept"), std::string::npos);

    // Put back, it opens again.
    ASSERT_EQ(std::rename(moved.c_str(), commonDatabase().c_str()), 0);
    window->databaseConnectAction()->trigger();
    ASSERT_TRUE(window->database());
    EXPECT_EQ(window->rows(window->objectsRoot()), QStringList{"Kept"});
}

TEST_F(WindowConnectionTest, ServerNamesVerdanOnThatServer)
{
    const auto started = TestSupport::StartedFirebirdServer();
    if (!started)
        GTEST_SKIP() << TestSupport::kNoFirebirdServer;
    const std::string& server = started->host;
    {
        QSettings settings(Settings::Organization, Settings::Application);
        settings.setValue(Settings::ServerKey, QString::fromStdString(server));
        settings.setValue(Settings::PasswordKey, QString::fromStdString(started->password));
    }
    createMarked(programFolder().toStdString() + "/Archiver.fdb", 42);
    auto window = newWindow();
    ASSERT_TRUE(window->database()) << "the server's alias Verdan.fdb";
    std::string connectedServer, connectedDatabase, user;
    window->database()->GetConnectionInfo(connectedServer, connectedDatabase, user);
    EXPECT_EQ(connectedServer, server);
    EXPECT_EQ(connectedDatabase, "Verdan.fdb");
    std::vector<CommonData::DeviceGroup> groups;
    EXPECT_TRUE(window->database()->GetGroupList(groups));
    // The local folder is prepared all the same.
    EXPECT_EQ(access(commonDatabase().c_str(), F_OK), 0);
}

// The failure is told before the window shows. A first start's window has
// no place yet: the box stands in the middle of the screen, where a window
// manager opens the window, not over the window's empty place at the
// top-left corner. A window whose layout was restored has its place, and the
// box stands over it.
TEST_F(WindowConnectionTest, FailureBoxStandsWhereTheWindowOpens)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect restored(screen.left() + 40, screen.top() + 30, 500, 360);
    for (const bool firstStart : {true, false}) {
        SCOPED_TRACE(firstStart ? "first start" : "layout restored");
        QSettings settings(Settings::Organization, Settings::Application);
        settings.clear();
        if (!firstStart) {
            QWidget placed;
            placed.setGeometry(restored);
            settings.setValue(Settings::MainGeometryKey, placed.saveGeometry());
        }
        settings.setValue(Settings::ConnectionTypeKey, 3);
        settings.sync();
        // The platform's own box, answered once it waits.
        setShellDialogs(nullptr);
        QRect box;
        QTimer::singleShot(0, [&box] {
            if (auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                box = shown->frameGeometry();
                shown->button(QMessageBox::Ok)->click();
            }
        });
        auto window = newWindow();
        setShellDialogs(&dialogs);
        ASSERT_TRUE(box.isValid());
        const QPoint middle = firstStart ? screen.center() : restored.center();
        EXPECT_LE((box.center() - middle).manhattanLength(), 4)
            << box.center().x() << "," << box.center().y() << " for " << middle.x() << "," << middle.y();
    }
}

TEST_F(WindowConnectionTest, UnknownTypeShowsTheErrorAndStaysDisconnected)
{
    QSettings(Settings::Organization, Settings::Application).setValue(Settings::ConnectionTypeKey, 3);
    auto window = newWindow();
    EXPECT_FALSE(window->database());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "critical");
    EXPECT_EQ(dialogs.shown[0].title, "Ошибка");
    EXPECT_EQ(dialogs.shown[0].text, "Не возможно подключиться к базе данных");
    EXPECT_FALSE(window->databaseConnectAction()->isChecked());
    EXPECT_EQ(window->databaseConnectAction()->text(), "Подключиться к базе данных");
    EXPECT_TRUE(window->rows(window->objectsRoot()).isEmpty());
}

TEST_F(WindowConnectionTest, ConnectActionFollowsTheState)
{
    auto window = newWindow();
    window->show();
    ASSERT_TRUE(window->database());
    CommonData::DeviceGroup group;
    group.Name = "A";
    ASSERT_TRUE(window->database()->AddGroup(group));
    window->fillObjectTree();
    auto* child = new ChildWindow(window.get());
    child->setAttribute(Qt::WA_DeleteOnClose);
    window->mdiArea()->addSubWindow(child)->show();
    Report().save("r.rep");
    writeReportList("Report.dat", {"r.rep"});
    window->fillReportTree();

    struct Step {
        int connectionType;  // stored before the action is triggered
        bool connected;      // afterwards
        int boxes;           // error boxes shown so far
    };
    const Step steps[] = {
        {0, false, 0},  // disconnect
        {3, false, 1},  // a connection that fails leaves it disconnected
        {0, true, 1},   // connect again
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.connected ? "connect" : "disconnect or fail");
        QSettings(Settings::Organization, Settings::Application).setValue(Settings::ConnectionTypeKey,
                                                                          step.connectionType);
        window->databaseConnectAction()->trigger();
        EXPECT_EQ(bool(window->database()), step.connected);
        EXPECT_EQ(window->databaseConnectAction()->isChecked(), step.connected);
        EXPECT_EQ(window->databaseConnectAction()->text(),
                  step.connected ? "Отключиться от базы данных" : "Подключиться к базе данных");
        EXPECT_TRUE(showsIcon(*window->databaseConnectAction(),
                              step.connected ? ":/Resources/database_connect.png" : ":/Resources/database.png"));
        EXPECT_EQ(window->rows(window->objectsRoot()), step.connected ? QStringList{"A"} : QStringList{});
        EXPECT_EQ(window->rows(window->reportsRoot()).size(), 1) << "the reports stay";
        EXPECT_TRUE(window->mdiArea()->subWindowList().isEmpty()) << "disconnecting closes the windows";
        EXPECT_EQ(int(dialogs.shown.size()), step.boxes);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    return runShellTests(argc, argv);
}
