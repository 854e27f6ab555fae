// The stored connection and the way to a database: defaults, a round trip of
// the keys, the local database path and the instances each type gives.

#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <sys/stat.h>

#include "app/core/SettingsKeys.h"
#include "app/shell/connection/DatabaseConnection.h"
#include "app/shell/settings/ConnectionSettings.h"
#include "common/Cp1251.h"
#include "common/InterfacePtr.h"
#include "tests/app/shell/support/ScriptedShellDialogs.h"
#include "tests/support/TempFolder.h"

namespace {

// The settings store and the common data folder live in this folder.
TestSupport::TempFolder& home()
{
    static TestSupport::TempFolder folder;
    return folder;
}

class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override { QSettings(Settings::Organization, Settings::Application).clear(); }
};

TEST_F(ConnectionTest, MissingKeysReadAsDefaults)
{
    DatabaseSettings settings;
    loadDatabaseSettings(settings);
    EXPECT_EQ(settings.connectionType, 0);
    EXPECT_EQ(settings.server, "");
    EXPECT_EQ(settings.database, home().Path() + "/common/Norvath/Verdan.fdb");
    EXPECT_EQ(settings.user, "SYSDBA");
    EXPECT_EQ(settings.password, "plumbgate");
    EXPECT_EQ(settings.port, 10000);
}

TEST_F(ConnectionTest, StoredValuesRoundTripInWindows1251)
{
    ConnectionSettings stored;
    stored.connectionType = 2;
    stored.server = Common::Utf8ToCp1251("сервер.local");
    stored.port = 2809;
    stored.user = Common::Utf8ToCp1251("Оператор");
    stored.password = Common::Utf8ToCp1251("пароль");
    writeConnectionSettings(stored);

    DatabaseSettings settings;
    loadDatabaseSettings(settings);
    EXPECT_EQ(settings.connectionType, 2);
    EXPECT_EQ(settings.server, stored.server);
    // A server names the database on it, not the local file.
    EXPECT_EQ(settings.database, "Verdan.fdb");
    EXPECT_EQ(settings.port, 2809);
    EXPECT_EQ(settings.user, stored.user);
    EXPECT_EQ(settings.password, stored.password);
}

TEST_F(ConnectionTest, DirectConnectionCreatesTheLocalDatabase)
{
    ScriptedShellDialogs dialogs;
    mkdir((home().Path() + "/common").c_str(), 0700);
    mkdir((home().Path() + "/common/Norvath").c_str(), 0700);
    Common::InterfacePtr<Vaultra::IDatabase> database = createDatabase(0, "", 10000, "SYSDBA", "plumbgate");
    ASSERT_NE(database.Get(), nullptr);
    struct stat info {};
    EXPECT_EQ(stat((home().Path() + "/common/Norvath/Verdan.fdb").c_str(), &info), 0);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ConnectionTest, UnknownTypeGivesNothing)
{
    ScriptedShellDialogs dialogs;
    EXPECT_EQ(createDatabase(3, "", 10000, "SYSDBA", "plumbgate"), nullptr);
    EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace

int main(int argc, char** argv)
{
    TestSupport::ScopedEnv config("XDG_CONFIG_HOME", (home().Path() + "/config").c_str());
    TestSupport::ScopedEnv common("NORVATH_COMMON_DATA", (home().Path() + "/common").c_str());
    TestSupport::ScopedEnv data("XDG_DATA_HOME", (home().Path() + "/data").c_str());
    // No message bus, nor one started for a display: the password goes to the
    // temp folder's settings file, never to the secret store of whoever runs
    // the tests.
    TestSupport::ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    TestSupport::ScopedEnv noDisplay("DISPLAY", nullptr);
    // Test discovery runs the program without the test's environment.
    TestSupport::ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
