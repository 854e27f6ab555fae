// The factory: one instance per address, the naming service of each address,
// and the ORB started on first use and destroyed with the last instance.

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "database/remote/corba/CorbaOrb.h"
#include "database/remote/corba/OrbOptions.h"
#include "tests/database/remote/corba/CorbaFixture.h"
#include "tests/support/StoredPosition.h"

namespace CorbaTest {
namespace {

using Vaultra::DatabaseFactory;
using Vaultra::IDatabase;

using CorbaFactory = CorbaFixture;

std::string Made(const std::string& folder)
{
    mkdir(folder.c_str(), 0755);
    return folder;
}

TEST_F(CorbaFactory, AnEmptyHostIsLocalhostAndAHitAddsNoReference)
{
    const unsigned port = NamingPort();
    IDatabase* first = DatabaseFactory::CreateCORBAInstance("", port);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, DatabaseFactory::CreateCORBAInstance("localhost", port));
    // The registry's reference only: one more makes two.
    EXPECT_EQ(2, first->AddRef());
    first->Release();

    std::string server = "x", database = "x", user = "x";
    first->GetConnectionInfo(server, database, user);
    EXPECT_EQ("localhost:" + std::to_string(port), server);
    EXPECT_EQ("", database);
    EXPECT_EQ("", user);
    EXPECT_TRUE(first->Connect("a", "b", "c", "d", false));
    EXPECT_TRUE(first->IsConnected());
    first->Disconnect();
    EXPECT_FALSE(first->IsConnected());
}

// One instance for an address, held by the program and by the archiver: one
// holder's Disconnect leaves the other's requests going, and the instance
// stays registered. When the service moves (another servant, on another
// port, bound in its place), one holder's failed check, or its Connect, finds
// it again for both.
TEST_F(CorbaFactory, EveryHolderGoesOnAfterADisconnectAndAMove)
{
    NamingService naming(Made(folder.File("names")));
    auto servant = std::make_unique<Servant>(Made(folder.File("first")), naming.Port());
    servant->Start();
    Common::InterfacePtr<IDatabase> program(DatabaseFactory::CreateCORBAInstance("127.0.0.1", naming.Port()));
    Common::InterfacePtr<IDatabase> archiver(DatabaseFactory::CreateCORBAInstance("127.0.0.1", naming.Port()));
    ASSERT_NE(nullptr, program.Get());
    ASSERT_EQ(program.Get(), archiver.Get());
    const int sn = 25;
    CommonData::Device device;
    device.SN = sn;
    ASSERT_TRUE(archiver->AddDevice(device));

    ASSERT_TRUE(program->Connect("", "", "", "", false));
    program->Disconnect();
    EXPECT_FALSE(archiver->IsConnected());
    archiver->SetFramePtr(sn, 5);
    EXPECT_EQ(5, TestSupport::StoredFramePtr(archiver, sn)) << "the other holder's requests go on";
    EXPECT_EQ(archiver.Get(), DatabaseFactory::CreateCORBAInstance("127.0.0.1", naming.Port()));

    // Moved, found by a failed check; then moved again, found by a Connect.
    int moves = 0;
    const std::vector<std::function<bool()>> findings = {
        [&] { return program->CheckConnection("", "", "", ""); },
        [&] { return archiver->Connect("", "", "", "", false); },
    };
    for (const auto& finds : findings) {
        SCOPED_TRACE(moves);
        servant = std::make_unique<Servant>(Made(folder.File("moved" + std::to_string(++moves))), naming.Port());
        servant->Start();
        int framePtr = 0;
        EXPECT_FALSE(archiver->GetFramePtr(sn, framePtr)) << "the servant that was there has gone";
        ASSERT_TRUE(finds());
        ASSERT_TRUE(archiver->AddDevice(device));
        program->SetFramePtr(sn, 6 + moves);
        EXPECT_EQ(6 + moves, TestSupport::StoredFramePtr(archiver, sn));
        const auto calls = servant->Calls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "SetFramePtr SN=25 value=" + std::to_string(6 + moves)),
                  calls.end());
    }
    EXPECT_EQ(program.Get(), DatabaseFactory::CreateCORBAInstance("127.0.0.1", naming.Port()));
}

TEST_F(CorbaFactory, NothingOnThePortGivesNullAndAStoppedOrb)
{
    EXPECT_EQ(nullptr, DatabaseFactory::CreateCORBAInstance("127.0.0.1", FreePort()));
    EXPECT_FALSE(Vaultra::Corba::OrbRunning());
}

TEST_F(CorbaFactory, InvalidAddressesGiveNullWithoutAnOrb)
{
    EXPECT_EQ(nullptr, DatabaseFactory::CreateCORBAInstance("127.0.0.1", 0));
    EXPECT_EQ(nullptr, DatabaseFactory::CreateCORBAInstance("127.0.0.1", 65536));
    EXPECT_EQ(nullptr, DatabaseFactory::CreateCORBAInstance(std::string(254, 'a').c_str(), 2809));
    EXPECT_EQ(nullptr, DatabaseFactory::CreateCORBAInstance("host name", 2809));
    EXPECT_FALSE(Vaultra::Corba::OrbRunning());
}

TEST_F(CorbaFactory, ANamingServiceWithoutTheBindingGivesNullWithTheOrbRunning)
{
    NamingService naming(folder.Path());
    EXPECT_EQ(nullptr, DatabaseFactory::CreateCORBAInstance("127.0.0.1", naming.Port()));
    EXPECT_TRUE(Vaultra::Corba::OrbRunning());

    Servant servant(folder.Path(), naming.Port());
    servant.Start();
    EXPECT_NE(nullptr, DatabaseFactory::CreateCORBAInstance("127.0.0.1", naming.Port()));
}

TEST_F(CorbaFactory, EachAddressReachesItsOwnService)
{
    OwnServers first(folder.File("first"));
    OwnServers second(folder.File("second"));
    IDatabase* one = DatabaseFactory::CreateCORBAInstance("127.0.0.1", first.naming.Port());
    IDatabase* two = DatabaseFactory::CreateCORBAInstance("127.0.0.1", second.naming.Port());
    ASSERT_NE(nullptr, one);
    ASSERT_NE(nullptr, two);
    EXPECT_NE(one, two);

    CommonData::Device device;
    device.SN = 21;
    ASSERT_TRUE(two->AddDevice(device));
    two->SetFramePtr(21, 5);
    EXPECT_EQ(5, TestSupport::StoredFramePtr(two, 21));
    EXPECT_EQ(0, TestSupport::StoredFramePtr(one, 21));
    const auto calls = second.servant.Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetFramePtr SN=21 value=5"), calls.end());
}

TEST_F(CorbaFactory, TheLastInstanceGoneDestroysTheOrbAndTheNextCallStartsOne)
{
    const unsigned port = NamingPort();
    IDatabase* instance = DatabaseFactory::CreateCORBAInstance("127.0.0.1", port);
    ASSERT_NE(nullptr, instance);
    EXPECT_TRUE(Vaultra::Corba::OrbRunning());
    // The registry's own reference, which nothing else ever gives back.
    instance->Release();
    EXPECT_FALSE(Vaultra::Corba::OrbRunning());

    IDatabase* again = DatabaseFactory::CreateCORBAInstance("127.0.0.1", port);
    ASSERT_NE(nullptr, again);
    EXPECT_TRUE(Vaultra::Corba::OrbRunning());
    CommonData::Device device;
    device.SN = 22;
    again->RemoveDevice(device.SN);
    ASSERT_TRUE(again->AddDevice(device));
    again->SetSessionID(22, 3);
    EXPECT_EQ(3, TestSupport::StoredSessionID(again, 22));
}

TEST_F(CorbaFactory, AFailedLookupKeepsTheOrbOfRegisteredInstances)
{
    const unsigned port = NamingPort();
    Common::InterfacePtr<IDatabase> registered(DatabaseFactory::CreateCORBAInstance("127.0.0.1", port));
    ASSERT_NE(nullptr, static_cast<IDatabase*>(registered));
    EXPECT_EQ(nullptr, DatabaseFactory::CreateCORBAInstance("127.0.0.1", FreePort()));
    EXPECT_TRUE(Vaultra::Corba::OrbRunning());
    CommonData::Device device;
    device.SN = 23;
    registered->RemoveDevice(device.SN);
    ASSERT_TRUE(registered->AddDevice(device));
    registered->SetRotationCount(23, 4);
    EXPECT_EQ(4, TestSupport::StoredRotationCount(registered, 23));
}

// A naming service that accepts the lookup and never answers holds only the
// caller that asked for it: meanwhile a registered address is handed out and
// a registered instance goes, and the ORB stays for the lookup.
TEST_F(CorbaFactory, AHangingLookupHoldsOnlyItsOwnCaller)
{
    // Long enough that the lookup cannot end by itself while the test looks.
    Vaultra::Corba::NextOrbOptions().callTimeoutMs = 20000;
    const unsigned port = NamingPort();
    IDatabase* registered = DatabaseFactory::CreateCORBAInstance("127.0.0.1", port);
    ASSERT_NE(nullptr, registered);

    SilentListener hanging;
    std::atomic<bool> lookupReturned{false};
    IDatabase* lookedUp = registered;
    std::thread lookup([&] {
        lookedUp = DatabaseFactory::CreateCORBAInstance("127.0.0.1", hanging.Port());
        lookupReturned = true;
    });
    hanging.WaitForConnection();

    EXPECT_EQ(registered, DatabaseFactory::CreateCORBAInstance("127.0.0.1", port));
    // The registry's reference: the instance closes now.
    registered->Release();
    EXPECT_FALSE(lookupReturned) << "the calls above waited for the lookup";
    EXPECT_TRUE(Vaultra::Corba::OrbRunning()) << "the lookup still uses the ORB";

    hanging.Close();
    lookup.join();
    EXPECT_EQ(nullptr, lookedUp);
    EXPECT_FALSE(Vaultra::Corba::OrbRunning());
}

}  // namespace
}  // namespace CorbaTest
