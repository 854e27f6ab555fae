// The stored passwords where no secret store runs (no message bus): they go
// to the settings file, which is then readable by its owner only, and come
// back on any thread.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QSettings>
#include <thread>

#include "app/shell/core/SettingsKeys.h"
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
