#include "tests/database/remote/corba/CorbaFixture.h"

#include <sys/stat.h>

#include <cstdlib>

#include "common/Cp1251.h"
#include "database/remote/corba/CorbaOrb.h"
#include "database/remote/corba/OrbOptions.h"

namespace CorbaTest {

namespace {

std::string Subfolder(const std::string& folder, const char* name)
{
    mkdir(folder.c_str(), 0755);
    std::string path = folder + "/" + name;
    mkdir(path.c_str(), 0755);
    return path;
}

}  // namespace

OwnServers::OwnServers(const std::string& folder)
    : naming(Subfolder(folder, "names")), servant(Subfolder(folder, "servant"), naming.Port())
{
    servant.Start();
}

CorbaFixture::CorbaFixture() : dataHome("XDG_DATA_HOME", (folder.Path() + "/data").c_str())
{
    chmod(folder.Path().c_str(), 0755);
}

void CorbaFixture::TearDown()
{
    Vaultra::Corba::ReleaseRegisteredInstances();
    Vaultra::Corba::NextOrbOptions() = Vaultra::Corba::OrbOptions();
    EXPECT_FALSE(Vaultra::Corba::OrbRunning()) << "an instance of the test is still held";
}

unsigned CorbaFixture::NamingPort()
{
    if (const char* port = std::getenv("NORVATH_TEST_CORBA_NAMING_PORT"))
        return static_cast<unsigned>(std::atoi(port));
    if (!ownNaming_) {
        ownNaming_ = std::make_unique<NamingService>(Subfolder(folder.Path(), "shared-names"));
        ownServant_ = std::make_unique<Servant>(Subfolder(folder.Path(), "shared-servant"), ownNaming_->Port());
        ownServant_->Start();
    }
    return ownNaming_->Port();
}

std::vector<std::string> CorbaFixture::Calls()
{
    NamingPort();
    if (const char* log = std::getenv("NORVATH_TEST_CORBA_CALL_LOG"))
        return CallLines(log);
    return ownServant_->Calls();
}

Common::InterfacePtr<Vaultra::IDatabase> CorbaFixture::Shared()
{
    return Common::InterfacePtr<Vaultra::IDatabase>(
        Vaultra::DatabaseFactory::CreateCORBAInstance("127.0.0.1", NamingPort()));
}

std::vector<std::string> CorbaFixture::LogRecords() const
{
    return TestSupport::TraceRecords(
        Common::Cp1251ToUtf8(TestSupport::ReadFile(folder.Path() + "/data/Norvath/Vaultra.log")));
}

bool CorbaFixture::Logged(const std::string& text) const
{
    for (const auto& record : LogRecords())
        if (record.find(text) != std::string::npos)
            return true;
    return false;
}

}  // namespace CorbaTest
