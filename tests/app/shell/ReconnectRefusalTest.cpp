// A connection opened again while its database is out of reach (a local file
// that no longer opens, a web service or a CORBA servant that stopped), or
// opened where no naming service answers, fails with a text that names the
// database, without its password, and the reason the database library gave.
// The services are the test's own (tests/servers/), each stopped for real;
// the local file is replaced by one that is no database.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "app/shell/connection/CurrentDatabase.h"
#include "app/shell/connection/DatabaseConnection.h"
#include "app/shell/settings/ConnectionSettings.h"
#include "tests/app/shell/support/ConnectionHome.h"
#include "tests/database/remote/SoapServer.h"
#include "tests/database/remote/corba/CorbaServers.h"
#include "tests/support/ChildProcess.h"

namespace {

// The program's settings name this connection.
void storeConnection(int type, const std::string& server, unsigned port = 0)
{
    ConnectionSettings stored;
    stored.connectionType = type;
    stored.server = server;
    stored.port = port;
    writeConnectionSettings(stored);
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
// a damaged file while it is open, as a copy or a restore gone wrong leaves it.
// Its first byte is a header page's type, so that only the engine can tell.
class LocalFile : public Reachable {
public:
    LocalFile() { storeConnection(0, ""); }
    void Break() override
    {
        const std::string path = Name();
        const std::string replacement = path + ".replacement";
        std::ofstream(replacement) << '\x01' << std::string(16383, 'x');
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
        storeConnection(1, url);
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
        storeConnection(2, "127.0.0.1", naming_.Port());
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
    SilentNamingService() : port_(TestSupport::FreePort()) { storeConnection(2, "127.0.0.1", port_); }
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
    return runConnectionTests(argc, argv);
}
