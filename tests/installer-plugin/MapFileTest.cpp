#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <regex>

#include <tinyxml.h>

#include "app/reports/Report.h"
#include "installer-plugin/Operations.h"
#include "installer-plugin/PluginReport.h"
#include "installer-plugin/ReportList.h"
#include "installer-plugin/XmlFile.h"
#include "tests/installer-plugin/DesktopReports.h"
#include "tests/installer-plugin/PlinstoTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace Plinsto;
using PlinstoTests::WriteFile;
using TestSupport::ReadFile;
using TestSupport::TempFolder;

// Desktop-form t1 (graph), m1 and m2 (maps), listed in that order.
class MapFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PlinstoTests::WriteDesktopReports(folder.Path()));
        ASSERT_TRUE(SaveReportList(list, {t1, m1, m2}));
        for (const std::string* path : {&t1, &m1, &m2})
            original.push_back(ReadFile(*path));
    }

    // The bytes of an edited desktop-form report: the map file replaced, and
    // empty elements in the short form TinyXML prints after reading them.
    static std::string Edited(const std::string& original, const std::string& mapFile)
    {
        std::string bytes = std::regex_replace(original, std::regex("<(\\w+)></\\1>"), "<$1 />");
        const std::string old = "<MapFile>C:\\old\\y.map</MapFile>";
        return bytes.replace(bytes.find(old), old.size(), "<MapFile>" + mapFile + "</MapFile>");
    }

    TempFolder folder;
    std::string list = folder.File("Report.dat");
    std::string t1 = folder.File("t1.rep");
    std::string m1 = folder.File("m1.rep");
    std::string m2 = folder.File("m2.rep");
    std::vector<std::string> original;
};

TEST_F(MapFileTest, FirstMapReportIsEditedInPlace)
{
    SetMapFile(list, "C:\\maps\\x.map");
    EXPECT_EQ(ReadFile(t1), original[0]);
    EXPECT_EQ(ReadFile(m2), original[2]);
    // Everything of the desktop form stays: shift work, data continuity, the
    // multiplier, the tag value type and the constant.
    EXPECT_EQ(ReadFile(m1), Edited(original[1], "C:\\maps\\x.map"));

    Report read;
    ASSERT_TRUE(read.load(m1));
    Report expected = PlinstoTests::DesktopMapReport();
    EXPECT_EQ(read.MapFile, "C:\\maps\\x.map");
    expected.MapFile = read.MapFile;
    EXPECT_FALSE(read.differs(expected));

    ClearMapFile(list);
    EXPECT_EQ(ReadFile(m1), Edited(original[1], ""));
    EXPECT_EQ(ReadFile(t1), original[0]);
    EXPECT_EQ(ReadFile(m2), original[2]);
}

TEST_F(MapFileTest, UnreadableReportsAreSkipped)
{
    WriteFile(folder.File("damaged.rep"), "<Report><Type>2</Type>");
    WriteFile(folder.File("no-report.rep"), "<Variables/>");
    ASSERT_TRUE(SaveReportList(list, {folder.File("missing.rep"), folder.File("damaged.rep"),
                                      folder.File("no-report.rep"), t1, m2, m1}));
    SetMapFile(list, "C:\\maps\\x.map");
    EXPECT_EQ(ReadFile(folder.File("damaged.rep")), "<Report><Type>2</Type>");
    EXPECT_FALSE(std::filesystem::exists(folder.File("missing.rep")));
    EXPECT_EQ(ReadFile(m1), original[1]);
    EXPECT_NE(ReadFile(m2), original[2]);
}

TEST_F(MapFileTest, ReportThatCannotBeWrittenStaysAsItWas)
{
    std::filesystem::create_directory(TemporaryPathFor(m1));
    SetMapFile(list, "C:\\maps\\x.map");
    EXPECT_EQ(ReadFile(m1), original[1]);
    // The first map report was the one to change: the next is not tried.
    EXPECT_EQ(ReadFile(m2), original[2]);
}

TEST_F(MapFileTest, MissingMapFileGoesRightAfterTypeAndTheRestStays)
{
    WriteFile(m1, "<!--kept--><Report version=\"1\"><Name>m</Name><Type>2</Type><Extra a=\"b\">x</Extra></Report>"
                  "<Variables><Variable><SourceType>22</SourceType><Multiplier>2.0</Multiplier></Variable>"
                  "</Variables>");
    SetMapFile(list, "C:\\maps\\x.map");
    EXPECT_EQ(ReadFile(m1),
              "<!--kept-->\r\n<Report version=\"1\">\r\n    <Name>m</Name>\r\n    <Type>2</Type>\r\n"
              "    <MapFile>C:\\maps\\x.map</MapFile>\r\n    <Extra a=\"b\">x</Extra>\r\n</Report>\r\n"
              "<Variables>\r\n    <Variable>\r\n        <SourceType>22</SourceType>\r\n"
              "        <Multiplier>2.0</Multiplier>\r\n    </Variable>\r\n</Variables>\r\n");
}

// Seconds since the epoch of a file's last change.
time_t ModifiedAt(const std::string& path)
{
    struct stat st = {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mtime;
}

// Back-dates a file, so that a rewrite, even with the same bytes, shows.
void MakeOld(const std::string& path)
{
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0) << path;
}

// Setting the map file a report already names, or clearing one already empty
// (or missing), leaves the report file untouched.
TEST_F(MapFileTest, UnchangedMapFileIsNotWritten)
{
    const std::string mapFile = "C:\\old\\y.map";  // what m1 names
    const std::string missing = "<Report><Name>m</Name><Type>2</Type></Report><Variables/>";
    struct Case {
        const char* what;
        std::string bytes;  // of m1, empty to keep the desktop form
        std::function<void()> edit;
    };
    const Case cases[] = {
        {"the map file it names", "", [&] { SetMapFile(list, mapFile); }},
        {"an empty map file cleared", Edited(original[1], ""), [&] { ClearMapFile(list); }},
        {"no map file cleared", missing, [&] { ClearMapFile(list); }},
    };
    for (const Case& c : cases) {
        if (!c.bytes.empty())
            WriteFile(m1, c.bytes);
        const std::string before = ReadFile(m1);
        MakeOld(m1);
        c.edit();
        EXPECT_EQ(ReadFile(m1), before) << c.what;
        EXPECT_EQ(ModifiedAt(m1), 1000000000) << c.what << ": written again";
        EXPECT_FALSE(std::filesystem::exists(TemporaryPathFor(m1))) << c.what;
    }
    // A change is still written.
    SetMapFile(list, "C:\\maps\\x.map");
    EXPECT_NE(ModifiedAt(m1), 1000000000);
    Report read;
    ASSERT_TRUE(read.load(m1));
    EXPECT_EQ(read.MapFile, "C:\\maps\\x.map");
}

// A report the plug-in wrote itself ends with the elements that a rewrite
// through its own record would give it.
TEST_F(MapFileTest, PluginFormReportEndsAsItsOwnRewrite)
{
    PluginReport own;
    own.Name = "own";
    own.Type = kMapReportType;
    own.UseScale = true;
    own.MapFile = "C:\\old\\y.map";
    own.Variables.resize(1);
    own.Variables[0].SourceType = kConstantSourceType;
    own.Variables[0].Type = 3;
    own.Variables[0].Value.SetInt(-9);
    ASSERT_TRUE(own.SaveReport(m1));

    SetMapFile(list, "C:\\maps\\x.map");
    own.MapFile = "C:\\maps\\x.map";
    std::string rewritten = folder.File("rewritten.rep");
    ASSERT_TRUE(own.SaveReport(rewritten));
    TiXmlDocument elements;
    ASSERT_TRUE(LoadDocument(elements, rewritten));
    ASSERT_TRUE(SaveDocument(elements, rewritten));
    EXPECT_EQ(ReadFile(m1), ReadFile(rewritten));
}

}  // namespace
