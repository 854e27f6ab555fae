// Where the embedded engine keeps its lock files: a folder of the user's own
// unless the caller named one, so that a user outside the group firebird can
// open database files once /tmp/firebird belongs to that group. Each case is a
// process of its own, as the library chooses the folder when it is loaded.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/database/ConnectChildren.h"
#include "tests/support/TempFolder.h"

namespace {

struct Case {
    const char* what;
    const char* runtimeDir;   // XDG_RUNTIME_DIR below the test's folder; null: unset
    bool dataIsFile;          // XDG_DATA_HOME is a file: no folder can be made in it
    bool relative;            // XDG_RUNTIME_DIR is runtimeDir as it stands
    const char* callersLock;  // FIREBIRD_LOCK below the test's folder; null: unset
    const char* lockFiles;    // where the engine's lock files must be; "temporary": TMPDIR's own
    bool ours;                // made by the library, for the user alone
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.what;
}

class LockFolder : public ::testing::TestWithParam<Case> {};

TEST_P(LockFolder, EngineKeepsItsLocksThere)
{
    const Case& c = GetParam();
    TestSupport::TempFolder folder;
    ASSERT_EQ(mkdir(folder.File("runtime").c_str(), 0700), 0);
    const std::string runtime = !c.runtimeDir ? "" : c.relative ? c.runtimeDir : folder.File(c.runtimeDir);
    if (c.dataIsFile)
        std::ofstream(folder.File("data")) << "not a folder";
    TestSupport::ScopedEnv dataHome("XDG_DATA_HOME", folder.File("data").c_str());
    TestSupport::ScopedEnv temporary("TMPDIR", folder.Path().c_str());
    TestSupport::ScopedEnv runtimeDir("XDG_RUNTIME_DIR", c.runtimeDir ? runtime.c_str() : nullptr);
    const std::string callers = c.callersLock ? folder.File(c.callersLock) : "";
    TestSupport::ScopedEnv lock("FIREBIRD_LOCK", c.callersLock ? callers.c_str() : nullptr);

    EXPECT_EQ(TestSupport::RaceConnectChildren(1, "", folder.File("new.fdb"), ""), std::vector<int>{0});
    const std::string ownTemporary = "norvath-firebird-" + std::to_string(geteuid());
    const std::string lockFiles =
        folder.File(std::string(c.lockFiles) == "temporary" ? ownTemporary : std::string(c.lockFiles));
    struct stat info {};
    EXPECT_EQ(stat((lockFiles + "/fb_init").c_str(), &info), 0) << "no lock files in " << lockFiles;
    if (c.ours) {
        ASSERT_EQ(stat(lockFiles.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u);
    }
    for (const std::string& other :
         {std::string("runtime/firebird"), std::string("data/Norvath/firebird-lock"), ownTemporary}) {
        if (folder.File(other) != lockFiles) {
            EXPECT_NE(stat(folder.File(other).c_str(), &info), 0) << other << " was made";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LockFolder,
    ::testing::Values(
        Case{"the runtime folder", "runtime", false, false, nullptr, "runtime/firebird", true},
        Case{"no runtime folder: the user data folder", nullptr, false, false, nullptr, "data/Norvath/firebird-lock",
             true},
        Case{"a runtime folder that is no absolute path", "runtime", false, true, nullptr, "data/Norvath/firebird-lock",
             true},
        Case{"the caller's folder", "runtime", false, false, "callers-lock", "callers-lock", false},
        Case{"no runtime folder, no folder possible in the user data folder: one of the user's own in TMPDIR", nullptr,
             true, false, nullptr, "temporary", true}),
    [](const ::testing::TestParamInfo<Case>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
