/*
 * Exercises PluginReport's LoadReport and SaveReport on files in a TempFolder and compares the
 * written bytes through ReadFile. Reading accepts elements in any order, takes the first of a
 * doubled name and narrows malformed numbers. Writing uses one fixed order of children, CRLF line
 * ends and four-space indentation. Constants are handled by their Type, and a failed read or write
 * changes nothing.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "common/Cp1251.h"
#include "installer-plugin/PluginReport.h"
#include "tests/installer-plugin/PlinstoTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using Plinsto::PluginReport;
using Plinsto::PluginVariable;
using PlinstoTests::WriteFile;
using TestSupport::ReadFile;
using TestSupport::TempFolder;

// Elements in an order of their own, an unknown one, doubled names, and values
// that the plug-in's readers narrow.
const char* const kLooseReport =
    "<Report><Type>2</Type><MapFile>C:\\maps\\a.map</MapFile><MapFile>second</MapFile><Unknown>x</Unknown>"
    "<UseScale>true</UseScale><FillNull>true</FillNull><ScaleIntervalValue>  -17abc</ScaleIntervalValue>"
    "<ScaleIntervalType>x</ScaleIntervalType><Name>Map</Name><Note><!--not text--></Note></Report>"
    "<Variables>"
    "<Variable><SourceType>22</SourceType><Name>real</Name><Type>4</Type><Value>2.75</Value>"
    "<Visible>True</Visible><Multiplier>3.0</Multiplier></Variable>"
    "<Variable><SourceType>22</SourceType><Name>byte</Name><Type>2</Type><Value>200</Value>"
    "<Visible>true</Visible><Color>#102030</Color><Param1>4</Param1><Param2>-5</Param2>"
    "<CalcType>6</CalcType><ValType>7</ValType></Variable>"
    "<Variable><SourceType>28</SourceType><Name>desktop constant</Name><Type>3</Type><Value>9</Value></Variable>"
    "<Other/>"
    "</Variables>";

TEST(PluginReport, ReadsTheOlderFormAndWritesItInItsOwnOrder)
{
    TempFolder folder;
    std::string path = folder.File("a.rep");
    WriteFile(path, kLooseReport);
    PluginReport report;
    // This is set beforehand so the test can tell that a Note holding only a comment leaves the
    // field alone instead of clearing it.
    report.Note = "kept";
    ASSERT_TRUE(report.LoadReport(path));
    EXPECT_EQ(report.Name, "Map");
    EXPECT_EQ(report.Note, "kept");  // its first child is no text
    EXPECT_EQ(report.Type, 2);
    // Of the two MapFile elements the first is taken; the second is dropped on the rewrite below.
    EXPECT_EQ(report.MapFile, "C:\\maps\\a.map");
    EXPECT_TRUE(report.UseScale);
    // "x" holds no digits and reads as 0. "  -17abc" reads as -17, because the leading spaces are
    // skipped and the letters after the number are ignored.
    EXPECT_EQ(report.ScaleIntervalType, 0);
    EXPECT_EQ(report.ScaleIntervalValue, -17);
    EXPECT_TRUE(report.FillNull);
    ASSERT_EQ(report.Variables.size(), 3u);
    EXPECT_EQ(report.Variables[0].Value.Real(), 2.0f);  // "2.75" reads as the integer 2
    // "True" with a capital letter does not read as true, and the rewrite below writes this flag
    // as false.
    EXPECT_FALSE(report.Variables[0].Visible);
    EXPECT_EQ(report.Variables[1].Value.Byte(), 200);
    EXPECT_EQ(report.Variables[2].Type, 0);  // only SourceType 22 is a constant here

    // The rewrite drops Unknown, Other, the second MapFile and each Multiplier. It gives every
    // Variable Param1 through Color with zero or empty defaults, and writes Type and Value only
    // for the SourceType 22 variables; the byte 200 goes out signed, as -56.
    ASSERT_TRUE(report.SaveReport(path));
    EXPECT_EQ(ReadFile(path),
              "<Report>\r\n    <Name>Map</Name>\r\n    <Note>kept</Note>\r\n    <UseScale>true</UseScale>\r\n"
              "    <ScaleIntervalType>0</ScaleIntervalType>\r\n    <ScaleIntervalValue>-17</ScaleIntervalValue>\r\n"
              "    <FillNull>true</FillNull>\r\n    <Type>2</Type>\r\n    <MapFile>C:\\maps\\a.map</MapFile>\r\n"
              "</Report>\r\n<Variables>\r\n"
              "    <Variable>\r\n        <SourceType>22</SourceType>\r\n        <Name>real</Name>\r\n"
              "        <Param1>0</Param1>\r\n        <Param2>0</Param2>\r\n        <CalcType>0</CalcType>\r\n"
              "        <ValType>0</ValType>\r\n        <Visible>false</Visible>\r\n        <Color></Color>\r\n"
              "        <Type>4</Type>\r\n        <Value>2</Value>\r\n    </Variable>\r\n"
              "    <Variable>\r\n        <SourceType>22</SourceType>\r\n        <Name>byte</Name>\r\n"
              "        <Param1>4</Param1>\r\n        <Param2>-5</Param2>\r\n        <CalcType>6</CalcType>\r\n"
              "        <ValType>7</ValType>\r\n        <Visible>true</Visible>\r\n        <Color>#102030</Color>\r\n"
              "        <Type>2</Type>\r\n        <Value>-56</Value>\r\n    </Variable>\r\n"
              "    <Variable>\r\n        <SourceType>28</SourceType>\r\n        <Name>desktop constant</Name>\r\n"
              "        <Param1>0</Param1>\r\n        <Param2>0</Param2>\r\n        <CalcType>0</CalcType>\r\n"
              "        <ValType>0</ValType>\r\n        <Visible>false</Visible>\r\n        <Color></Color>\r\n"
              "    </Variable>\r\n</Variables>\r\n");

    // What it wrote reads back the same: -56 is the byte 200 again.
    PluginReport again;
    ASSERT_TRUE(again.LoadReport(path));
    EXPECT_EQ(again.Variables[1].Value.Byte(), 200);
    EXPECT_EQ(again.Variables[0].Value.Real(), 2.0f);
}

// With UseScale false the scale interval fields are left out, and a graph report writes no MapFile
// but does write its three Alternate fields. Reading the file back shows what was lost.
TEST(PluginReport, GraphReportWithoutScaleKeepsOnlyItsOwnFields)
{
    TempFolder folder;
    std::string path = folder.File("g.rep");
    PluginReport graph;
    graph.Name = Common::Utf8ToCp1251("График");
    graph.Type = Plinsto::kGraphReportType;
    graph.MapFile = "not written";
    graph.ScaleIntervalType = 4;
    graph.AlternateBack = true;
    graph.AlterIntervalType = 3;
    graph.AlterIntervalValue = -2;
    ASSERT_TRUE(graph.SaveReport(path));
    EXPECT_EQ(ReadFile(path), "<Report>\r\n    <Name>" + Common::Utf8ToCp1251("График") +
                                  "</Name>\r\n    <Note></Note>\r\n    <UseScale>false</UseScale>\r\n"
                                  "    <Type>1</Type>\r\n    <AlternateBack>true</AlternateBack>\r\n"
                                  "    <AlterIntervalType>3</AlterIntervalType>\r\n"
                                  "    <AlterIntervalValue>-2</AlterIntervalValue>\r\n</Report>\r\n<Variables />\r\n");

    PluginReport read;
    ASSERT_TRUE(read.LoadReport(path));
    EXPECT_EQ(read.Name, graph.Name);
    EXPECT_EQ(read.MapFile, "");
    // No ScaleIntervalType was written, so the 4 set above does not come back; the freshly read
    // record holds 1.
    EXPECT_EQ(read.ScaleIntervalType, 1);
    EXPECT_TRUE(read.AlternateBack);
    EXPECT_EQ(read.AlterIntervalType, 3);
    EXPECT_EQ(read.AlterIntervalValue, -2);
}

// For each Type, this checks the Value text written and the 4 value bytes read back. Type 1 writes
// a nonzero byte as true and reads 1, Type 2 writes the byte signed, Type 3 writes the full int
// and Type 4 writes the real cut toward zero. Any other Type writes no Value and reads 0.
TEST(PluginReport, ConstantsAreWrittenAndReadByTheirType)
{
    struct Case {
        int32_t type;
        const char* written;  // none: no "Value" element
        int32_t readBack;     // the value's 4 bytes as an integer
    };
    const float minusThree = -3.0f;
    int32_t minusThreeBits;
    // These are the expected bits of -3.0f, because after a Type 4 read Int() gives the value's
    // bytes unconverted.
    std::memcpy(&minusThreeBits, &minusThree, 4);
    const Case cases[] = {
        {1, "true", 1},
        {2, "-128", 128},
        {3, "-2147483648", INT32_MIN},
        {4, "-3", minusThreeBits},
        {0, nullptr, 0},
        {5, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        PluginVariable constant;
        constant.SourceType = Plinsto::kConstantSourceType;
        constant.Type = c.type;
        switch (c.type) {
        case 1: constant.Value.SetByte(7); break;
        // 128 is written as -128, yet Int() reads 128 back, so the byte returns unsigned.
        case 2: constant.Value.SetByte(128); break;
        case 3: constant.Value.SetInt(INT32_MIN); break;
        // -3.9 is truncated toward zero to -3, not rounded to -4.
        case 4: constant.Value.SetReal(-3.9f); break;
        // 12345 shows that Types 0 and 5 neither write the value nor read one back.
        default: constant.Value.SetInt(12345); break;
        }
        PluginReport report;
        report.Variables = {constant};
        TempFolder folder;
        std::string path = folder.File("c.rep");
        ASSERT_TRUE(report.SaveReport(path));
        std::string bytes = ReadFile(path);
        if (c.written)
            EXPECT_NE(bytes.find(std::string("<Value>") + c.written + "</Value>"), std::string::npos) << bytes;
        else
            EXPECT_EQ(bytes.find("<Value>"), std::string::npos) << bytes;

        PluginReport read;
        ASSERT_TRUE(read.LoadReport(path));
        ASSERT_EQ(read.Variables.size(), 1u);
        EXPECT_EQ(read.Variables[0].Type, c.type);
        EXPECT_EQ(read.Variables[0].Value.Int(), c.readBack);
    }
}

// LoadReport returns false for a missing file, for one without a Report element and for one whose
// Report is never closed. In each case Name and Variables keep their earlier contents. SaveReport
// into a folder that does not exist returns false.
TEST(PluginReport, UnreadableFileChangesNothing)
{
    TempFolder folder;
    WriteFile(folder.File("no-report.rep"), "<Variables><Variable/></Variables>");
    WriteFile(folder.File("damaged.rep"), "<Report><Name>x</Name>");
    for (const char* name : {"missing.rep", "no-report.rep", "damaged.rep"}) {
        SCOPED_TRACE(name);
        PluginReport report;
        report.Name = Common::Utf8ToCp1251("Имя");
        report.Variables.resize(2);
        EXPECT_FALSE(report.LoadReport(folder.File(name)));
        EXPECT_EQ(report.Name, Common::Utf8ToCp1251("Имя"));
        EXPECT_EQ(report.Variables.size(), 2u);
    }
    EXPECT_FALSE(PluginReport().SaveReport(folder.File("no/such/a.rep")));
}

}  // namespace
