// A connection opened again while its database is out of reach (a local file
// that no longer opens, a web service or a CORBA servant that stopped), or
// opened where no naming service answers, fails
// with a text that names the database, without its password, and the reason
// the database library gave. The services are the test's own (tests/servers/),
// each stopped for real; the local file is replaced by one that is no
// database.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCoreApplication>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "app/shell/connection/CurrentDatabase.h"
#include "app/shell/connection/DatabaseConnection.h"
#include "app/shell/settings/ConnectionSettings.h"
#include "tests/database/remote/SoapServer.h"
#include "tests/database/remote/corba/CorbaServers.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

namespace {

TestSupport::TempFolder& home()
{
    static TestSupport::TempFolder folder;
    return folder;
}

// The services' databases may be a Firebird server's files.
std::string subfolder(const std::string& name)
{
    chmod(home().Path().c_str(), 0755);
    const std::string path = home().File(name);
    mkdir(path.c_str(), 0755);
    chmod(path.c_str(), 0755);
    return path;
}

// A database the program's settings name, and the way to put it out of reach.
class Reachable {
public:
    virtual ~Reachable() = default;
    virtual void Break() = 0;
    // How the refusal names it.
    virtual std::string Name() const = 0;
};

// The embedded database in the common data folder, replaced under its name by
// a file of text while it is open, as a copy or a restore gone wrong leaves it.
class LocalFile : public Reachable {
public:
    LocalFile() { writeConnectionSettings(ConnectionSettings()); }
    void Break() override
    {
        const std::string path = Name();
        const std::string replacement = path + ".replacement";
        std::ofstream(replacement) << std::string(16384, 'x');
        ASSERT_EQ(::rename(replacement.c_str(), path.c_str()), 0);
    }
    std::string Name() const override { return databasePathFor(""); }
};

class SoapService : public Reachable {
public:
    SoapService() : server_(subfolder("soap"))
    {
        server_.Start();
        // A user and password in the URL stay out of every message.
        std::string url = server_.Url();
        url.insert(url.find("//") + 2, "operator:secret@");
        ConnectionSettings stored;
        stored.connectionType = 1;
        stored.server = url;
        writeConnectionSettings(stored);
    }
    void Break() override { server_.Kill(); }
    std::string Name() const override { return server_.Url(); }

private:
    TestSupport::SoapServer server_;
};

class CorbaService : public Reachable {
public:
    CorbaService() : naming_(subfolder("names")), servant_(subfolder("servant"), naming_.Port())
    {
        servant_.Start();
        ConnectionSettings stored;
        stored.connectionType = 2;
        stored.server = "127.0.0.1";
        stored.port = naming_.Port();
        writeConnectionSettings(stored);
    }
    // The naming service still names the servant that stopped.
    void Break() override { servant_.Kill(); }
    std::string Name() const override { return "127.0.0.1:" + std::to_string(naming_.Port()); }

private:
    CorbaTest::NamingService naming_;
    CorbaTest::Servant servant_;
};

// A naming service that never ran: no instance was ever had.
class SilentNamingService : public Reachable {
public:
    SilentNamingService() : port_(TestSupport::FreePort())
    {
        ConnectionSettings stored;
        stored.connectionType = 2;
        stored.server = "127.0.0.1";
        stored.port = port_;
        writeConnectionSettings(stored);
    }
    void Break() override {}
    std::string Name() const override { return "127.0.0.1:" + std::to_string(port_); }

private:
    unsigned port_;
};

struct RefusalCase {
    const char* name;
    std::function<std::unique_ptr<Reachable>()> make;
    // Opened once before it was put out of reach.
    bool openedBefore;
    // What the library's reason says, in part.
    const char* cause;
};

void PrintTo(const RefusalCase& test, std::ostream* out)
{
    *out << test.name;
}

class ReconnectRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ReconnectRefusalTest, NamesTheDatabaseAndTheCause)
{
    std::unique_ptr<Reachable> database = GetParam().make();
    CurrentDatabase connection(QString::fromStdString(home().Path()), nullptr);
    if (GetParam().openedBefore) {
        ASSERT_TRUE(connection.open()) << connection.failure().toStdString();
    }

    database->Break();
    EXPECT_FALSE(connection.open());
    EXPECT_FALSE(connection.stopped());
    const std::string failure = connection.failure().toStdString();
    const std::string named = "Не возможно подключиться к базе данных " + database->Name() + "\nПричина: ";
    EXPECT_EQ(failure.substr(0, named.size()), named) << failure;
    EXPECT_NE(failure.find(GetParam().cause, named.size()), std::string::npos) << failure;
    EXPECT_EQ(failure.find("secret"), std::string::npos) << failure;
}

INSTANTIATE_TEST_SUITE_P(
    OutOfReach, ReconnectRefusalTest,
    ::testing::Values(
        RefusalCase{"LocalFileThatIsNoDatabase", [] { return std::make_unique<LocalFile>(); }, true,
                    "not a valid database"},
        RefusalCase{"StoppedWebService", [] { return std::make_unique<SoapService>(); }, true, "Connection refused"},
        RefusalCase{"StoppedCorbaServant", [] { return std::make_unique<CorbaService>(); }, true, "TRANSIENT"},
        RefusalCase{"SilentNamingService", [] { return std::make_unique<SilentNamingService>(); }, false,
                    "naming service: TRANSIENT"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace

int main(int argc, char** argv)
{
    TestSupport::ScopedEnv config("XDG_CONFIG_HOME", home().File("config").c_str());
    TestSupport::ScopedEnv data("XDG_DATA_HOME", home().File("data").c_str());
    TestSupport::ScopedEnv common("NORVATH_COMMON_DATA", home().File("common").c_str());
    // No secret store: the password stays in the settings file.
    TestSupport::ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
