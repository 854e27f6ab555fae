#include <gtest/gtest.h>

#include "common/Paths.h"
#include "tests/support/TempFolder.h"

namespace {

using TestSupport::ScopedEnv;

TEST(Paths, DirectoryOf)
{
    EXPECT_EQ(Common::DirectoryOf("C:\\a\\b.log"), "C:\\a");
    EXPECT_EQ(Common::DirectoryOf("a/b.log"), "a");
    EXPECT_EQ(Common::DirectoryOf("/x/y\\z/b.log"), "/x/y");
    EXPECT_EQ(Common::DirectoryOf("b.log"), "");
    EXPECT_EQ(Common::DirectoryOf(nullptr), "");
    EXPECT_EQ(Common::DirectoryOf((std::string(300, 'd') + "/f").c_str()).size(), 259u);
}

// Unlike DirectoryOf, always something open() takes.
TEST(Paths, FolderToOpen)
{
    EXPECT_EQ(Common::FolderToOpen("/x/y/b.fdb"), "/x/y");
    EXPECT_EQ(Common::FolderToOpen("a/b.rep"), "a");
    EXPECT_EQ(Common::FolderToOpen("/b.fdb"), "/");
    EXPECT_EQ(Common::FolderToOpen("b.rep"), ".");
}

TEST(Paths, UserDataFolderFollowsXdgThenHome)
{
    ScopedEnv home("HOME", "/home/operator");
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/data/xdg");
        EXPECT_EQ(Common::GetAppDataFolder(), "/data/xdg");
    }
    {
        ScopedEnv relative("XDG_DATA_HOME", "relative/dir");
        EXPECT_EQ(Common::GetAppDataFolder(), "/home/operator/.local/share");
    }
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(Common::GetAppDataFolder(), "/home/operator/.local/share");
}

TEST(Paths, CommonDataFolderFallsBackToUserDataFolder)
{
    ScopedEnv xdg("XDG_DATA_HOME", "/data/user");
    {
        ScopedEnv common("NORVATH_COMMON_DATA", "/data/common");
        EXPECT_EQ(Common::GetCommonDataFolder(), "/data/common");
    }
    ScopedEnv common("NORVATH_COMMON_DATA", nullptr);
    EXPECT_EQ(Common::GetCommonDataFolder(), "/data/user");
}

TEST(Paths, MakerFilePathNeverFallsToTheRoot)
{
    EXPECT_EQ(Common::MakerFilePath("/data", "Vaultra.log"), "/data/Norvath/Vaultra.log");
    EXPECT_EQ(Common::MakerFilePath("", "Vaultra.log"), "");
    ScopedEnv xdg("XDG_DATA_HOME", "/data/user");
    EXPECT_EQ(Common::GetPortsFolder(), "/data/user/Norvath/ports");
}

}  // namespace
