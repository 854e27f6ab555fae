// Local database files whose paths hold a ':', which the embedded engine
// would take for host:path: each is a local file all the same, made and
// opened through a link of the user's own.

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "database/firebird/Attachment.h"
#include "database/firebird/EngineFileName.h"
#include "database/firebird/Error.h"
#include "database/firebird/Statement.h"
#include "database/firebird/Transaction.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace Vaultra;

class EngineFileNameTest : public ::testing::Test {
protected:
    std::shared_ptr<Fb::Attachment> AttachmentTo(const std::string& path)
    {
        Fb::ConnectionParams params;
        params.database = path;
        params.user = "SYSDBA";
        return std::make_shared<Fb::Attachment>(params);
    }

    // The statement's first column of its first row.
    static int Integer(const std::shared_ptr<Fb::Attachment>& attachment, const std::string& sql)
    {
        auto transaction = std::make_shared<Fb::Transaction>(attachment);
        transaction->Start();
        int32_t value = -1;
        {
            Fb::Statement statement(transaction);
            statement.Prepare(sql);
            statement.Execute();
            if (statement.Fetch())
                statement.GetInteger(1, value);
        }
        transaction->Commit();
        return value;
    }

    static void Execute(const std::shared_ptr<Fb::Attachment>& attachment, const std::string& sql)
    {
        auto transaction = std::make_shared<Fb::Transaction>(attachment);
        transaction->Start();
        Fb::Statement(transaction).ExecuteImmediate(sql);
        transaction->Commit();
    }

    // Whether the file at `path` itself begins with a database header.
    static bool HeaderAt(const std::string& path)
    {
        const std::string bytes = TestSupport::ReadFile(path);
        return !bytes.empty() && bytes[0] == 1;
    }

    // The names of the links in `folder`; none when it cannot be read.
    static std::vector<std::string> LinksIn(const std::string& folder)
    {
        std::vector<std::string> links;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (entry.is_symlink())
                links.push_back(entry.path().filename());
        return links;
    }

    TestSupport::TempFolder folder;
};

// Made, written, detached and opened again by another attachment: the data
// is in the file at the path asked for, whatever ':' it holds and wherever.
TEST_F(EngineFileNameTest, ALocalPathIsALocalFileWhateverItHolds)
{
    for (const char* name :
         {"in:folder/plain.fdb", "name:with.fdb", "both:here/and:there.fdb", "trailing.fdb:", "::many::/::x::.fdb"}) {
        SCOPED_TRACE(name);
        const std::string path = folder.File(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        auto made = AttachmentTo(path);
        ASSERT_NO_THROW(made->Create(Fb::CreationParams()));
        Execute(made, "create table T (v integer)");
        Execute(made, "insert into T values (42)");
        made->Detach();

        auto again = AttachmentTo(path);
        ASSERT_NO_THROW(again->Attach());
        EXPECT_EQ(Integer(again, "select v from T"), 42);
        EXPECT_EQ(again->Database(), path) << "the connection keeps the path it was given";
        again->Detach();
        EXPECT_TRUE(HeaderAt(path));
    }
}

// The link leads to the file as it is named: a file there already is never
// created over, as without a link, and a link that was made to lead
// elsewhere leads back.
TEST_F(EngineFileNameTest, ThroughALinkNothingIsCreatedOverAndNothingElseIsOpened)
{
    const std::string path = folder.File("a:b.fdb");
    // Without a runtime folder the links go under the temporary folder.
    TestSupport::ScopedEnv none("XDG_RUNTIME_DIR", nullptr);
    {
        std::ofstream(path) << "not a database";
    }
    EXPECT_THROW(AttachmentTo(path)->Create(Fb::CreationParams()), Fb::Error);
    EXPECT_EQ(TestSupport::ReadFile(path), "not a database");

    ASSERT_EQ(::unlink(path.c_str()), 0);
    auto made = AttachmentTo(path);
    made->Create(Fb::CreationParams());
    Execute(made, "create table T (v integer)");
    Execute(made, "insert into T values (1)");
    made->Detach();
    const std::string other = folder.File("other.fdb");
    auto elsewhere = AttachmentTo(other);
    elsewhere->Create(Fb::CreationParams());
    elsewhere->Detach();

    // Named through the links' folder held open.
    const Fb::EngineFile file(path);
    const std::string link = file.Name();
    ASSERT_NE(link, path);
    ASSERT_EQ(::unlink(link.c_str()), 0);
    ASSERT_EQ(::symlink(other.c_str(), link.c_str()), 0);
    auto again = AttachmentTo(path);
    again->Attach();
    EXPECT_EQ(Integer(again, "select v from T"), 1);
    again->Detach();

    // The links' folder is the user's alone.
    struct stat links {};
    ASSERT_EQ(::stat(link.substr(0, link.rfind('/')).c_str(), &links), 0);
    EXPECT_EQ(links.st_mode & 07777, 0700u);
    EXPECT_EQ(links.st_uid, ::geteuid());
}

// The links' folder is taken only when nobody but the user and root can
// change what it holds: the user's own, closed to others, in a folder of the
// user's that nobody else may write in (or a sticky one of root's, such as
// /tmp). Anything else is refused with the reason, and nothing is made in it;
// a runtime folder that is not the user's gives way to the temporary folder.
TEST_F(EngineFileNameTest, TheLinksFolderIsOneNobodyElseCanChange)
{
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const bool root = ::geteuid() == 0;
    enum class Links { Missing, Own0700, Own0755, Others, LinkToOwn };
    const struct {
        const char* what;
        mode_t mode;
        bool othersFolder;  // the runtime folder belongs to nobody (only root can make it so)
        bool rootsSticky;   // the runtime folder is root's, sticky (only root can make it so)
        Links links;
        bool taken;
    } cases[] = {
        {"the user's own, closed", 0700, false, false, Links::Missing, true},
        {"the user's own, readable by all", 0755, false, false, Links::Missing, true},
        {"the user's own, its links' folder there", 0700, false, false, Links::Own0700, true},
        {"writable by the group", 0770, false, false, Links::Missing, false},
        {"writable by all", 0777, false, false, Links::Missing, false},
        {"another user's, closed", 0700, true, false, Links::Missing, false},
        {"another user's, open to all", 0777, true, false, Links::Missing, false},
        {"root's sticky folder, as /tmp", 01777, false, true, Links::Missing, true},
        {"a links' folder open to others", 0700, false, false, Links::Own0755, false},
        {"a links' folder of another user's", 0700, false, false, Links::Others, false},
        {"a links' folder that is a link", 0700, false, false, Links::LinkToOwn, false},
    };
    // The temporary folder is no way out: others may write in it.
    const std::string open = folder.File("open-tmp");
    ASSERT_EQ(::mkdir(open.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    TestSupport::ScopedEnv tmp("TMPDIR", open.c_str());
    const std::string path = folder.File("a:b.fdb");
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!root && (c.othersFolder || c.rootsSticky || c.links == Links::Others)) {
            std::printf("[ SKIPPED  ] as root only: %s\n", c.what);
            continue;
        }
        const std::string runtime = folder.File("runtime-" + std::to_string(made++));
        const std::string links = runtime + "/norvath-links";
        ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
        switch (c.links) {
        case Links::Missing:
            break;
        case Links::Own0700:
        case Links::Own0755:
        case Links::Others:
            ASSERT_EQ(::mkdir(links.c_str(), 0700), 0);
            ASSERT_EQ(::chmod(links.c_str(), c.links == Links::Own0755 ? 0755 : 0700), 0);
            if (c.links == Links::Others) {
                ASSERT_EQ(::chown(links.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
            }
            break;
        case Links::LinkToOwn:
            ASSERT_EQ(::mkdir((runtime + "-own").c_str(), 0700), 0);
            ASSERT_EQ(::symlink((runtime + "-own").c_str(), links.c_str()), 0);
            break;
        }
        if (c.othersFolder) {
            ASSERT_EQ(::chown(runtime.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        }
        if (c.rootsSticky) {
            ASSERT_EQ(::chown(runtime.c_str(), 0, 0), 0);
        }
        ASSERT_EQ(::chmod(runtime.c_str(), c.mode), 0);
        TestSupport::ScopedEnv env("XDG_RUNTIME_DIR", runtime.c_str());

        // The file is missing: the attach fails either way, after the link or
        // before any.
        std::string error;
        try {
            AttachmentTo(path)->Attach();
        } catch (const Fb::Error& failure) {
            error = failure.what();
        }
        const bool refused = error.find("no folder of the user's own for a link to " + path) != std::string::npos;
        EXPECT_EQ(refused, !c.taken) << error;
        EXPECT_EQ(LinksIn(links).size(), c.taken ? 1u : 0u) << "links made in " << links;
        EXPECT_TRUE(LinksIn(runtime + "-own").empty()) << "made through a link";
        EXPECT_TRUE(LinksIn(open + "/norvath-links-" + std::to_string(::geteuid())).empty());
    }

    // Another user's runtime folder gives way to a temporary folder of the
    // user's own.
    if (root) {
        const std::string others = folder.File("others-runtime");
        ASSERT_EQ(::mkdir(others.c_str(), 0700), 0);
        ASSERT_EQ(::chown(others.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        const std::string own = folder.File("own-tmp");
        ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
        TestSupport::ScopedEnv env("XDG_RUNTIME_DIR", others.c_str());
        TestSupport::ScopedEnv ownTmp("TMPDIR", own.c_str());
        EXPECT_THROW(AttachmentTo(path)->Attach(), Fb::Error);
        EXPECT_EQ(LinksIn(own + "/norvath-links-0").size(), 1u);
        EXPECT_NE(::access((others + "/norvath-links").c_str(), F_OK), 0);
    }
}

}  // namespace
