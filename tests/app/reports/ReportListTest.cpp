/*
 * Checks the report list file round trip: writeReportList puts each path in its own Report element
 * with a File child, CRLF line ends and an escaped ampersand, and readReportList gives the same
 * paths back in order.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/reports/ReportList.h"
#include "tests/app/reports/ReportTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using ReportTests::W;
using TestSupport::ReadFile;
using TestSupport::TempFolder;

TEST(ReportList, WritesOneReportElementPerPath)
{
    TempFolder folder;
    std::string path = folder.File("Report.dat");
    // The empty path is still written, as an empty File element, so the number of entries survives
    // the round trip.
    std::vector<std::string> paths = {W("Отчёты\\Топливо.rep"), "/abs/a&b.rep", ""};
    ASSERT_TRUE(writeReportList(path, paths));
    EXPECT_EQ(ReadFile(path), "<Report>\r\n    <File>" + W("Отчёты\\Топливо.rep") +
                                  "</File>\r\n</Report>\r\n<Report>\r\n    <File>/abs/a&amp;b.rep</File>\r\n"
                                  "</Report>\r\n<Report>\r\n    <File></File>\r\n</Report>\r\n");
    // The stale entry shows that reading replaces the vector's contents rather than appending to
    // them.
    std::vector<std::string> read = {"stale"};
    ASSERT_TRUE(readReportList(path, read));
    EXPECT_EQ(read, paths);
}

TEST(ReportList, SkipsOtherElementsAndKeepsReportsWithoutFile)
{
    TempFolder folder;
    std::string path = folder.File("Report.dat");
    std::ofstream(path, std::ios::binary) << "<Report><File>a.rep</File></Report>\r\n<Other><File>x</File></Other>\r\n"
                                             "<Report><Name>no file</Name></Report>\r\n";
    std::vector<std::string> read;
    ASSERT_TRUE(readReportList(path, read));
    EXPECT_EQ(read, (std::vector<std::string>{"a.rep", ""}));
}

TEST(ReportList, EmptyListGivesAnEmptyFileThatCannotBeRead)
{
    TempFolder folder;
    std::string path = folder.File("Report.dat");
    ASSERT_TRUE(writeReportList(path, {}));
    EXPECT_EQ(ReadFile(path), "");
    std::vector<std::string> kept = {"a.rep"};
    // An empty file counts as a failed read, and a failed read leaves the vector untouched.
    EXPECT_FALSE(readReportList(path, kept));
    EXPECT_FALSE(readReportList(folder.File("missing.dat"), kept));
    EXPECT_EQ(kept, (std::vector<std::string>{"a.rep"}));
    EXPECT_FALSE(writeReportList(folder.File("no/such/Report.dat"), kept));
}

}  // namespace
