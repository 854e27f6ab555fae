// Runs the settings tests on the offscreen platform with every folder of the
// program in a temp folder and no message bus, so the secret store is
// unreachable at once and the settings file holds the passwords.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <filesystem>

#include "app/core/SettingsKeys.h"
#include "tests/app/shell/settings/SettingsTestHome.h"

namespace SettingsTests {

TestSupport::TempFolder& home()
{
    static TestSupport::TempFolder folder;
    return folder;
}

void forgetSettings()
{
    QSettings settings(Settings::Organization, Settings::Application);
    settings.clear();
    settings.sync();
    QFile::remove(settings.fileName());
}

std::string filesHolding(const std::string& folder, const std::string& text)
{
    std::string found;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        if (entry.is_regular_file() && TestSupport::ReadFile(entry.path().string()).find(text) != std::string::npos)
            found += entry.path().string() + " ";
    }
    return found;
}

}  // namespace SettingsTests

int main(int argc, char** argv)
{
    using SettingsTests::home;
    TestSupport::ScopedEnv config("XDG_CONFIG_HOME", SettingsTests::configFolder().c_str());
    TestSupport::ScopedEnv data("XDG_DATA_HOME", SettingsTests::dataFolder().c_str());
    TestSupport::ScopedEnv common("NORVATH_COMMON_DATA", SettingsTests::commonFolder().c_str());
    TestSupport::ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    TestSupport::ScopedEnv noDisplay("DISPLAY", nullptr);
    // Test discovery runs the program without the test's environment.
    TestSupport::ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
