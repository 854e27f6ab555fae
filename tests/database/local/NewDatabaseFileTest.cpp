// A whole new database takes its name only from nothing, or from what a
// creation killed before its first page left there. A file that appears
// under the name after the creation began, just before the database takes
// it, is kept unless it is such a leftover itself.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "database/local/NewDatabaseFile.h"
#include "tests/database/local/FilesAtPath.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(NewDatabaseFileTest, AFileThatAppearedUnderTheNameIsKept)
{
    TestSupport::TempFolder folder;
    const std::string database = "the whole new database";
    int made = 0;
    for (const TestSupport::FileAtPath& file : TestSupport::FilesAtPath()) {
        SCOPED_TRACE(file.what);
        const std::string path = folder.File("db-" + std::to_string(made++) + ".fdb");
        const std::string creating = Vaultra::CreationName(path);
        TestSupport::Write({"made", off_t(database.size()), {{0, database}}, false}, creating);
        TestSupport::Write(file, path);
        EXPECT_EQ(Vaultra::PutInPlace(creating, path), file.createdOver);
        if (file.createdOver) {
            EXPECT_EQ(TestSupport::ReadFile(path), database);
            EXPECT_NE(::access(creating.c_str(), F_OK), 0) << "nothing is left beside it";
        } else {
            EXPECT_TRUE(TestSupport::StillThere(file, path)) << "the file was replaced";
            EXPECT_EQ(TestSupport::ReadFile(creating), database) << "the new database stays for its maker";
        }
    }
}

}  // namespace
