// The stored passwords where no secret store runs (no message bus): they go
// to the settings file, which is then readable by its owner only, and come
// back on any thread.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QCoreApplication>
#include <QEvent>
#include <QSettings>
#include <QTimer>
#include <thread>

#include "app/core/SettingsKeys.h"
#include "app/shell/settings/ConnectionSettings.h"
#include "app/shell/settings/PasswordStore.h"
#include "common/Cp1251.h"
#include "tests/app/shell/settings/SettingsTestHome.h"

namespace {

using namespace SettingsTests;

class PasswordStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        forgetSettings();
        // As a desktop session leaves new files: readable by everyone.
        oldMask_ = umask(022);
    }
    void TearDown() override { umask(oldMask_); }

    static QString settingsFile() { return QSettings(Settings::Organization, Settings::Application).fileName(); }

    static mode_t fileMode()
    {
        struct stat info {};
        if (stat(settingsFile().toLocal8Bit().constData(), &info) != 0)
            return 0;
        return info.st_mode & 07777;
    }

    mode_t oldMask_ = 0;

    struct Receiver : QObject {
        bool event(QEvent* event) override
        {
            received += event->type() == QEvent::User;
            return QObject::event(event);
        }
        int received = 0;
    } receiver_;
};

TEST_F(PasswordStoreTest, ConnectionPasswordGoesToAnOwnerOnlyFile)
{
    ConnectionSettings written;
    written.server = "db.local";
    written.password = Common::Utf8ToCp1251("Пароль-7");
    writeConnectionSettings(written);

    EXPECT_EQ(fileMode(), 0600u);
    EXPECT_EQ(QSettings(Settings::Organization, Settings::Application).value(Settings::PasswordKey).toString(),
              QStringLiteral("Пароль-7"));
    EXPECT_EQ(readConnectionSettings().password, written.password);

    // Later writers of the file (the main window's layout, say) keep its mode.
    QSettings(Settings::Organization, Settings::Application).setValue(Settings::MainStateKey, QByteArray("state"));
    EXPECT_EQ(fileMode(), 0600u);
    writeConnectionSettings(written);
    EXPECT_EQ(fileMode(), 0600u);
}

TEST_F(PasswordStoreTest, ReplicationPasswordKeepsItsOwnKeyAndDefault)
{
    EXPECT_EQ(readPassword(Settings::ReplPasswordKey, Settings::DefaultPassword), "plumbgate");
    writePassword(Settings::ReplPasswordKey, "target");
    EXPECT_EQ(fileMode(), 0600u);
    EXPECT_EQ(readPassword(Settings::ReplPasswordKey, Settings::DefaultPassword), "target");
    EXPECT_EQ(readPassword(Settings::PasswordKey, Settings::DefaultPassword), "plumbgate");
}

// The automatic reader loads the connection on its own thread.
TEST_F(PasswordStoreTest, AnotherThreadGetsThePassword)
{
    ConnectionSettings written;
    written.password = "from-the-dialog";
    writeConnectionSettings(written);
    readConnectionSettings();

    DatabaseSettings loaded;
    std::thread reader([&] { loadDatabaseSettings(loaded); });
    reader.join();
    EXPECT_EQ(loaded.password, "from-the-dialog");
}

// The store's answer is awaited without running anything else queued on the
// caller's thread: a command of the operator's would otherwise run in the
// middle of whatever asked for the password.
TEST_F(PasswordStoreTest, NothingQueuedRunsWhileThePasswordIsFetched)
{
    int ran = 0;
    QTimer::singleShot(0, [&] { ++ran; });
    QCoreApplication::postEvent(&receiver_, new QEvent(QEvent::User));
    writePassword(Settings::PasswordKey, "queued");
    EXPECT_EQ(readPassword(Settings::PasswordKey, Settings::DefaultPassword), "queued");
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(receiver_.received, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(receiver_.received, 1);
}

TEST_F(PasswordStoreTest, NoTraceLogHoldsThePassword)
{
    ConnectionSettings written;
    written.password = "never-in-a-log";
    writeConnectionSettings(written);
    readConnectionSettings();
    EXPECT_EQ(filesHolding(dataFolder(), written.password), "");
    EXPECT_EQ(filesHolding(commonFolder(), written.password), "");
}

}  // namespace
