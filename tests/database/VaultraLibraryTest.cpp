// The database library as its callers link it: only the exported factory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/DatabaseFactory.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(VaultraLibrary, LocalInstanceThroughTheExportedFactory)
{
    TestSupport::TempFolder folder;
    TestSupport::ScopedEnv dataHome("XDG_DATA_HOME", folder.Path().c_str());
    const std::string path = folder.File("library.fdb");

    Common::InterfacePtr<Vaultra::IDatabase> db =
        Vaultra::DatabaseFactory::CreateLocalInstance("", path.c_str(), "SYSDBA", "", true);
    ASSERT_NE(db.Get(), nullptr);
    EXPECT_TRUE(db->IsConnected());
    std::vector<CommonData::GPSData> records(1);
    CommonData::CollisionIntervals collisions;
    EXPECT_TRUE(db->GetGPSDataList(1, records, nullptr, nullptr, false, collisions));
    EXPECT_TRUE(records.empty());
    EXPECT_FALSE(db->AddGPSDataList(1, std::vector<CommonData::GPSData>(1))) << "no such device";
    EXPECT_FALSE(TestSupport::ReadFile(folder.Path() + "/Norvath/Vaultra.log").empty());
}

}  // namespace
