// The stored passwords with a desktop secret store running: a private message
// bus of the test's own, on which the first request starts an unlocked
// keyring daemon (gnome-keyring, its login keyring in the test's folder).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QSettings>
#include <fstream>
#include <stdexcept>
#include <string>

#include "app/core/SettingsKeys.h"
#include "app/shell/settings/PasswordStore.h"
#include "tests/support/TempFolder.h"

namespace {

TestSupport::TempFolder& home()
{
    static TestSupport::TempFolder folder;
    return folder;
}

// A message bus whose only service is the keyring, started on demand with
// the environment of the test (its data and runtime folders).
class PrivateBus {
public:
    PrivateBus()
    {
        const std::string services = home().File("services");
        ::mkdir(services.c_str(), 0700);
        std::ofstream(services + "/org.freedesktop.secrets.service")
            << "[D-BUS Service]\nName=org.freedesktop.secrets\n"
               "Exec=/bin/sh -c \"printf unlock | exec gnome-keyring-daemon --unlock --foreground "
               "--components=secrets\"\n";
        const std::string config = home().File("bus.conf");
        std::ofstream(config)
            << "<busconfig><type>session</type><listen>unix:tmpdir=" << home().Path() << "</listen><servicedir>"
            << services
            << "</servicedir><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        int address[2];
        if (::pipe2(address, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe for the bus address");
        const std::string log = home().File("bus.log");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(address[1], 1);
            // The bus's and the keyring's chatter, apart from the test's.
            const int logged = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (logged >= 0)
                ::dup2(logged, 2);
            ::execlp("dbus-daemon", "dbus-daemon", "--nofork", "--print-address=1", ("--config-file=" + config).c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(address[1]);
        // The daemon prints its address once it listens.
        std::string line;
        char c = 0;
        while (::read(address[0], &c, 1) == 1 && c != '\n')
            line += c;
        ::close(address[0]);
        if (pid_ < 0 || line.empty())
            throw std::runtime_error("the message bus did not start");
        ::setenv("DBUS_SESSION_BUS_ADDRESS", line.c_str(), 1);
    }
    // The keyring daemon ends with its bus.
    ~PrivateBus()
    {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = -1;
};

class SecretStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings settings(Settings::Organization, Settings::Application);
        settings.clear();
        settings.sync();
    }

    static bool fileHolds(const char* key)
    {
        return QSettings(Settings::Organization, Settings::Application).contains(QString::fromLatin1(key));
    }
};

TEST_F(SecretStoreTest, APasswordGoesToTheStoreOnly)
{
    writePassword(Settings::PasswordKey, "in-the-store");
    EXPECT_FALSE(fileHolds(Settings::PasswordKey));
    EXPECT_EQ(readPassword(Settings::PasswordKey, Settings::DefaultPassword), "in-the-store");
    EXPECT_EQ(readPassword(Settings::ReplPasswordKey, Settings::DefaultPassword), "plumbgate");
}

// A password saved while no store ran went to the file; the store still has
// the one saved before. The newer one counts and moves into the store.
TEST_F(SecretStoreTest, APasswordSavedWithoutTheStoreWinsAndMovesIntoIt)
{
    writePassword(Settings::PasswordKey, "older");
    QSettings(Settings::Organization, Settings::Application).setValue(Settings::PasswordKey, "newer");

    EXPECT_EQ(readPassword(Settings::PasswordKey, Settings::DefaultPassword), "newer");
    EXPECT_FALSE(fileHolds(Settings::PasswordKey)) << "a copy in clear stays behind";
    EXPECT_EQ(readPassword(Settings::PasswordKey, Settings::DefaultPassword), "newer");
}

}  // namespace

int main(int argc, char** argv)
{
    TestSupport::ScopedEnv config("XDG_CONFIG_HOME", home().File("config").c_str());
    TestSupport::ScopedEnv data("XDG_DATA_HOME", home().File("data").c_str());
    TestSupport::ScopedEnv runtime("XDG_RUNTIME_DIR", home().Path().c_str());
    TestSupport::ScopedEnv userHome("HOME", home().Path().c_str());
    TestSupport::ScopedEnv noDisplay("DISPLAY", nullptr);
    TestSupport::ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no bus.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    PrivateBus bus;
    int result = 0;
    {
        QApplication application(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
