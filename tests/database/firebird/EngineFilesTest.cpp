// The embedded engine's files stay out of child processes: a child started
// while a database is attached (the manual's viewer, a helper) kept the
// database locked after the process let it go, and would keep whatever lock
// the process held when it was killed.

#include <dirent.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "database/firebird/Attachment.h"
#include "database/firebird/LockFolder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace Vaultra;

std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// The files of process `pid` that are `database` or lie in the engine's lock
// folder.
std::vector<std::string> EngineFilesOf(pid_t pid, const std::string& database)
{
    const std::string lockFolder = RealPath(Fb::EngineLockFolder()) + "/";
    const std::string databaseFile = RealPath(database);
    const std::string descriptors = "/proc/" + std::to_string(pid) + "/fd";
    std::vector<std::string> files;
    DIR* entries = ::opendir(descriptors.c_str());
    if (!entries)
        return {"(cannot look at " + descriptors + ")"};
    while (const dirent* entry = ::readdir(entries)) {
        char target[PATH_MAX];
        const ssize_t length = ::readlink((descriptors + "/" + entry->d_name).c_str(), target, sizeof target - 1);
        if (length <= 0)
            continue;
        const std::string file(target, size_t(length));
        if (file == databaseFile || file.compare(0, lockFolder.size(), lockFolder) == 0)
            files.push_back(file);
    }
    ::closedir(entries);
    return files;
}

TEST(EngineFilesTest, AChildStartedWhileAttachedKeepsNoneOfTheEnginesFiles)
{
    TestSupport::TempFolder folder;
    Fb::ConnectionParams params;
    params.database = folder.File("files.fdb");
    params.user = "SYSDBA";
    auto attachment = std::make_shared<Fb::Attachment>(params);
    attachment->Create(Fb::CreationParams());
    TestSupport::ChildProcess child;
    child.Start({"sleep", "600"});

    EXPECT_EQ(EngineFilesOf(child.Pid(), params.database), std::vector<std::string>{});
    attachment->Detach();
    EXPECT_NO_THROW(attachment->Attach()) << "the child keeps the database locked";
}

}  // namespace
