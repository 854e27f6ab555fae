// Reconnecting to a CORBA service that has moved: the program's connection
// finds it where its naming service now points, and one that no longer
// answers makes the opening fail, without closing the instance for the rest
// of the process. A naming service and servants of the
// test's own, each servant on a port of its own.

#include <gtest/gtest.h>

#include <QSettings>
#include <memory>
#include <string>

#include "app/core/SettingsKeys.h"
#include "app/shell/connection/CurrentDatabase.h"
#include "app/shell/connection/DatabaseConnection.h"
#include "app/shell/settings/ConnectionSettings.h"
#include "common/InterfacePtr.h"
#include "database/DatabaseFactory.h"
#include "tests/app/shell/support/ConnectionHome.h"
#include "tests/database/remote/corba/CorbaServers.h"
#include "tests/support/StoredPosition.h"

namespace {

using CorbaTest::NamingService;
using CorbaTest::Servant;

// The program's settings name the CORBA service behind `naming`.
void storeConnectionTo(const NamingService& naming)
{
    ConnectionSettings stored;
    stored.connectionType = 2;
    stored.server = "127.0.0.1";
    stored.port = naming.Port();
    writeConnectionSettings(stored);
}

// Answers its connection check, and so reaches a servant that runs.
bool answers(const CurrentDatabase& connection)
{
    return connection.isOpen() && connection.instance()->CheckConnection("", "", "", "");
}

TEST(CorbaReconnectTest, AReconnectLooksTheServiceUpAfresh)
{
    NamingService naming(subfolder("names"));
    auto servant = std::make_unique<Servant>(subfolder("first"), naming.Port());
    servant->Start();
    storeConnectionTo(naming);

    CurrentDatabase connection(QString::fromStdString(home().Path()), nullptr);
    ASSERT_TRUE(connection.open()) << connection.failure().toStdString();
    ASSERT_TRUE(answers(connection));
    EXPECT_FALSE(connection.keepsGroups()) << "the services keep no object groups";

    // The service moves: a new servant on another port, bound in its place.
    servant = std::make_unique<Servant>(subfolder("second"), naming.Port());
    servant->Start();
    ASSERT_TRUE(connection.open()) << connection.failure().toStdString();
    EXPECT_TRUE(answers(connection)) << "the opening kept the instance of the servant that has gone";

    // No service answers: the opening fails, and says so.
    servant.reset();
    EXPECT_FALSE(connection.open());
    EXPECT_FALSE(connection.isOpen());
    EXPECT_TRUE(connection.failure().startsWith(QStringLiteral("Не возможно подключиться к базе данных")))
        << connection.failure().toStdString();

    // The settings page's connection test checks the same instance: it finds
    // the next move for the program too, and the opening the one after.
    servant = std::make_unique<Servant>(subfolder("third"), naming.Port());
    servant->Start();
    EXPECT_NE(createDatabase(2, "127.0.0.1", naming.Port(), "SYSDBA", "plumbgate"), nullptr);
    servant = std::make_unique<Servant>(subfolder("fourth"), naming.Port());
    servant->Start();
    ASSERT_TRUE(connection.open()) << connection.failure().toStdString();
    EXPECT_TRUE(answers(connection));
    connection.close();
}

// The archiver holds the program's instance too. An opening that fails
// during an outage leaves the instance to it, so once the service is back on
// its port the archiver's requests go through again, and a reopening (which
// lets the program's hold go first) does not stop them either.
TEST(CorbaReconnectTest, AFailedOpeningLeavesTheSharedInstanceToItsOtherHolders)
{
    NamingService naming(subfolder("outage-names"));
    Servant servant(subfolder("outage"), naming.Port());
    servant.Start();
    storeConnectionTo(naming);

    CurrentDatabase connection(QString::fromStdString(home().Path()), nullptr);
    ASSERT_TRUE(connection.open()) << connection.failure().toStdString();
    Common::InterfacePtr<Vaultra::IDatabase> archiver(
        Vaultra::DatabaseFactory::CreateCORBAInstance("127.0.0.1", naming.Port()));
    ASSERT_EQ(archiver.Get(), connection.instance().Get());
    const int sn = 26;
    CommonData::Device device;
    device.SN = sn;
    ASSERT_TRUE(archiver->AddDevice(device));

    ASSERT_TRUE(connection.open()) << connection.failure().toStdString();
    archiver->SetFramePtr(sn, 3);
    EXPECT_EQ(3, TestSupport::StoredFramePtr(archiver, sn));

    servant.Kill();
    EXPECT_FALSE(connection.open());
    servant.Start();
    archiver->SetFramePtr(sn, 4);
    EXPECT_EQ(4, TestSupport::StoredFramePtr(archiver, sn)) << "the archiver's instance was closed by the program";
    ASSERT_TRUE(connection.open()) << connection.failure().toStdString();
    EXPECT_EQ(archiver.Get(), connection.instance().Get());
    connection.close();
}

}  // namespace

int main(int argc, char** argv)
{
    return runConnectionTests(argc, argv);
}
