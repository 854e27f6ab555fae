/*
 * Tests the plug-in's path helpers and its edits of the report list, a file of Report elements
 * that each hold a File path. Lists are seeded with CompactList, so any rewrite shows in the
 * bytes, and expected rewrites come from SaveReportList itself. Add, Remove, ClearMapFile and
 * SetMapFile are checked for leaving a list untouched when nothing changes, when the list is
 * damaged or missing, and when it cannot be written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "common/Cp1251.h"
#include "installer-plugin/Operations.h"
#include "installer-plugin/Paths.h"
#include "installer-plugin/ReportList.h"
#include "installer-plugin/XmlFile.h"
#include "tests/installer-plugin/PlinstoTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace Plinsto;
using PlinstoTests::CompactList;
using PlinstoTests::WriteFile;
using TestSupport::ReadFile;
using TestSupport::TempFolder;
using Paths = std::vector<std::string>;

// An empty optional, passed where there is no current folder.
const std::optional<std::string> kNoFolder;

// Only a backslash separates folders, so forward slashes count as part of the name. A name whose
// only backslash is its first character has an empty folder.
TEST(PluginPaths, FolderOfIsEverythingBeforeTheLastBackslash)
{
    EXPECT_EQ(FolderOf("C:\\Prog\\reports\\a.rep"), "C:\\Prog\\reports");
    EXPECT_EQ(FolderOf("a.rep"), "");
    EXPECT_EQ(FolderOf("\\a.rep"), "");
    EXPECT_EQ(FolderOf("C:\\"), "C:");
    EXPECT_EQ(FolderOf("C:/Prog/a.rep"), "");
}

TEST(PluginPaths, OnlyPathsWithoutAFolderPartAreCompleted)
{
    struct Case {
        const char* a;
        const char* b;
        std::optional<std::string> currentFolder;
        bool equal;
    };
    const Case cases[] = {
        {"C:\\Prog\\a.rep", "a.rep", "C:\\Prog", true},
        {"C:\\Prog\\a.rep", "a.rep", "C:\\Other", false},
        {"C:\\Prog\\reports\\a.rep", "reports\\a.rep", "C:\\Prog", false},
        {"C:\\Prog\\a.rep", "C:\\Prog\\A.rep", "C:\\Prog", false},
        {"C:\\a.rep", "a.rep", "C:\\", false},
        {"C:\\\\a.rep", "a.rep", "C:\\", true},
        {"\\a.rep", "C:\\Prog\\\\a.rep", "C:\\Prog", true},
        {"C:/Prog/a.rep", "C:\\Prog\\a.rep", "C:\\Prog", false},
        {"C:\\Prog\\.\\a.rep", "C:\\Prog\\a.rep", "C:\\Prog", false},
        {"a.rep", "a.rep", "C:\\Prog", true},
        // Without a current folder nothing is equal, not even the same text.
        {"C:\\Prog\\a.rep", "C:\\Prog\\a.rep", kNoFolder, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b + " in " + c.currentFolder.value_or("(none)"));
        // Both orders are checked, so either argument may be the completed one.
        EXPECT_EQ(PathsEqual(c.a, c.b, c.currentFolder), c.equal);
        EXPECT_EQ(PathsEqual(c.b, c.a, c.currentFolder), c.equal);
    }
}

// AddReport appends the path only when no entry equals it under PathsEqual, and RemoveReport
// deletes only the first entry that does. With no current folder nothing is equal, so even an
// identical path is added twice.
TEST(PluginReportList, AddAndRemoveEditTheListOnlyWhenItChanges)
{
    enum Edit { Add, Remove };
    struct Case {
        const char* what;
        Edit edit;
        Paths before;
        const char* path;
        std::optional<std::string> currentFolder;
        std::optional<Paths> after;  // none: the file is left byte for byte as it was
    };
    const std::nullopt_t unchanged = std::nullopt;
    const Case cases[] = {
        {"a folder part is not completed", Add, {"C:\\Prog\\reports\\a.rep"}, "reports\\a.rep", "C:\\Prog",
         Paths{"C:\\Prog\\reports\\a.rep", "reports\\a.rep"}},
        {"a bare name in the listed folder", Add, {"C:\\Prog\\a.rep"}, "a.rep", "C:\\Prog", unchanged},
        {"a bare name in another folder", Add, {"C:\\Prog\\a.rep"}, "a.rep", "C:\\Other",
         Paths{"C:\\Prog\\a.rep", "a.rep"}},
        {"letter case differs", Add, {"C:\\Prog\\a.rep"}, "C:\\PROG\\A.REP", "C:\\Prog",
         Paths{"C:\\Prog\\a.rep", "C:\\PROG\\A.REP"}},
        {"a bare name in the root folder", Add, {"C:\\a.rep"}, "a.rep", "C:\\",
         Paths{"C:\\a.rep", "a.rep"}},
        {"no current folder", Add, {"C:\\Prog\\a.rep"}, "C:\\Prog\\a.rep", kNoFolder,
         Paths{"C:\\Prog\\a.rep", "C:\\Prog\\a.rep"}},
        {"a doubled path loses its first entry", Remove, {"x.rep", "C:\\Prog\\a.rep", "y.rep", "C:\\Prog\\a.rep"},
         "C:\\Prog\\a.rep", "C:\\Prog",
         Paths{"x.rep", "y.rep", "C:\\Prog\\a.rep"}},
        {"a bare name removes its completed twin", Remove, {"C:\\Prog\\a.rep", "a.rep"}, "a.rep", "C:\\Prog",
         Paths{"a.rep"}},
        {"letter case differs on removal", Remove, {"C:\\Prog\\a.rep"}, "C:\\Prog\\A.rep", "C:\\Prog", unchanged},
        {"the last entry goes", Remove, {"C:\\Prog\\a.rep"}, "C:\\Prog\\a.rep", "C:\\Prog", Paths{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        std::string list = folder.File("Report.dat");
        WriteFile(list, CompactList(c.before));
        if (c.edit == Add)
            AddReport(list, c.path, c.currentFolder);
        else
            RemoveReport(list, c.path, c.currentFolder);

        // An unchanged list must keep its compact bytes, which shows it was not rewritten. A
        // changed list must match what SaveReportList writes for the expected paths.
        if (!c.after) {
            EXPECT_EQ(ReadFile(list), CompactList(c.before));
        } else {
            std::string expected = folder.File("expected.dat");
            ASSERT_TRUE(SaveReportList(expected, *c.after));
            EXPECT_EQ(ReadFile(list), ReadFile(expected));
        }
    }
}

// Writing uses CRLF line ends and four-space indentation and escapes &, < and >. It passes
// Windows-1251 bytes through unchanged and writes an empty path as an empty File element.
TEST(PluginReportList, ListIsWrittenAsTheDesktopProgramWritesIt)
{
    TempFolder folder;
    std::string list = folder.File("Report.dat");
    AddReport(list, "C:\\Prog\\reports\\a.rep", "C:\\Prog");
    EXPECT_EQ(ReadFile(list), "<Report>\r\n    <File>C:\\Prog\\reports\\a.rep</File>\r\n</Report>\r\n");

    Paths paths = {Common::Utf8ToCp1251("Отчёты\\Топливо.rep"), "a&b <c>.rep", ""};
    ASSERT_TRUE(SaveReportList(list, paths));
    EXPECT_EQ(ReadFile(list), "<Report>\r\n    <File>" + Common::Utf8ToCp1251("Отчёты\\Топливо.rep") +
                                  "</File>\r\n</Report>\r\n<Report>\r\n    <File>a&amp;b &lt;c&gt;.rep</File>\r\n"
                                  "</Report>\r\n<Report>\r\n    <File></File>\r\n</Report>\r\n");
    // The vector starts non-empty to show that loading replaces its contents rather than appending
    // to them.
    Paths read = {"stale"};
    ASSERT_TRUE(LoadReportList(list, read));
    EXPECT_EQ(read, paths);
    // Nothing is left beside the list.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

// Only Report elements count, and each yields its first File. A Report with no File or with an
// empty File yields an empty path.
TEST(PluginReportList, ReadingSkipsOtherElementsAndKeepsReportsWithoutFile)
{
    TempFolder folder;
    std::string list = folder.File("Report.dat");
    WriteFile(list, "<Report><File>a.rep</File><File>b.rep</File></Report>\r\n<Other><File>x</File></Other>"
                    "<Report><Name>none</Name></Report><Report><File/></Report>");
    Paths read;
    ASSERT_TRUE(LoadReportList(list, read));
    EXPECT_EQ(read, (Paths{"a.rep", "", ""}));
}

// An empty file, an unclosed element and plain text all make LoadReportList return false with the
// vector untouched. Remove and ClearMapFile then leave the bytes as they were, while Add starts a
// fresh list holding only the new path.
TEST(PluginReportList, MissingOrDamagedListIsTakenAsEmpty)
{
    for (const char* damaged : {"", "<Report><File>old.rep</File>", "not xml at all"}) {
        SCOPED_TRACE(std::string("list: ") + damaged);
        TempFolder folder;
        std::string list = folder.File("Report.dat");
        WriteFile(list, damaged);
        Paths kept = {"kept"};
        EXPECT_FALSE(LoadReportList(list, kept));
        EXPECT_EQ(kept, Paths{"kept"});

        RemoveReport(list, "old.rep", "C:\\Prog");
        ClearMapFile(list);
        EXPECT_EQ(ReadFile(list), damaged);
        AddReport(list, "new.rep", "C:\\Prog");
        EXPECT_EQ(ReadFile(list), "<Report>\r\n    <File>new.rep</File>\r\n</Report>\r\n");
    }

    TempFolder folder;
    std::string missing = folder.File("Report.dat");
    // With no list file, removing a report and setting a map file create nothing; only AddReport
    // creates the list.
    RemoveReport(missing, "a.rep", "C:\\Prog");
    SetMapFile(missing, "x.map");
    EXPECT_FALSE(std::filesystem::exists(missing));
    AddReport(missing, "a.rep", "C:\\Prog");
    EXPECT_EQ(ReadFile(missing), "<Report>\r\n    <File>a.rep</File>\r\n</Report>\r\n");
}

TEST(PluginReportList, ListThatCannotBeWrittenStaysAsItWas)
{
    TempFolder folder;
    std::string list = folder.File("Report.dat");
    WriteFile(list, CompactList({"a.rep"}));
    // A folder where the new file would go makes the write fail.
    std::filesystem::create_directory(TemporaryPathFor(list));
    // Both edits fail to write, so the list keeps its compact bytes. Saving into a folder that
    // does not exist returns false.
    AddReport(list, "b.rep", "C:\\Prog");
    RemoveReport(list, "a.rep", "C:\\Prog");
    EXPECT_EQ(ReadFile(list), CompactList({"a.rep"}));
    EXPECT_FALSE(SaveReportList(folder.File("no/such/Report.dat"), {"a.rep"}));
}

}  // namespace
