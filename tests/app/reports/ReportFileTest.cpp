#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <fstream>

#include "app/reports/Report.h"
#include "app/reports/ScaleNames.h"
#include "tests/app/reports/ReportTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using ReportTests::W;
using TestSupport::ReadFile;
using TestSupport::TempFolder;

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

VariableDescriptor TagDescriptor()
{
    VariableDescriptor d;
    d.SourceType = 3;
    d.Name = W("Расход");
    d.Param1 = 5;
    d.Param2 = -2;
    d.CalcType = 1;
    d.ValType = 4;
    d.Visible = true;
    d.Color = "#ff0000";
    d.Multiplier = 2.5f;
    d.TagValueType = 2;
    return d;
}

VariableDescriptor Constant(int type, const ValueCell& value)
{
    VariableDescriptor d;
    d.Type = type;
    d.Value = value;
    d.Visible = true;
    return d;
}

Report GraphReport()
{
    Report r;
    r.Name = W("Топливо & <расход>");
    r.Note = W("Примечание");
    r.Type = 1;
    r.UseScale = true;
    r.ScaleIntervalType = 2;
    r.ScaleIntervalValue = 1;
    r.DataContinuity = true;
    r.AlternateBack = true;
    r.AlterIntervalType = 2;
    r.AlterIntervalValue = 3;
    r.Variables.push_back(TagDescriptor());
    r.Variables.push_back(Constant(2, ValueCell::fromByte(int8_t(200))));
    return r;
}

// Switches the process to a locale whose decimal separator is a comma.
class CommaLocale {
public:
    CommaLocale()
    {
        setenv("LOCPATH", TEST_LOCALE_DIR, 1);
        active_ = setlocale(LC_ALL, "ru_RU.UTF-8") != nullptr;
    }
    ~CommaLocale()
    {
        setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
    }
    bool Active() const { return active_; }

private:
    bool active_ = false;
};

TEST(ReportFile, WritesTheElementsInOrderWithCrLf)
{
    TempFolder folder;
    std::string path = folder.File("graph.rep");
    ASSERT_TRUE(GraphReport().save(path));
    std::string expected =
        "<Report>\r\n"
        "    <Name>" + W("Топливо &amp; &lt;расход&gt;") + "</Name>\r\n"
        "    <Note>" + W("Примечание") + "</Note>\r\n"
        "    <ShiftWork>false</ShiftWork>\r\n"
        "    <UseScale>true</UseScale>\r\n"
        "    <ScaleIntervalType>2</ScaleIntervalType>\r\n"
        "    <ScaleIntervalValue>1</ScaleIntervalValue>\r\n"
        "    <DataContinuity>true</DataContinuity>\r\n"
        "    <Type>1</Type>\r\n"
        "    <AlternateBack>true</AlternateBack>\r\n"
        "    <AlterIntervalType>2</AlterIntervalType>\r\n"
        "    <AlterIntervalValue>3</AlterIntervalValue>\r\n"
        "</Report>\r\n"
        "<Variables>\r\n"
        "    <Variable>\r\n"
        "        <SourceType>3</SourceType>\r\n"
        "        <Name>" + W("Расход") + "</Name>\r\n"
        "        <Param1>5</Param1>\r\n"
        "        <Param2>-2</Param2>\r\n"
        "        <CalcType>1</CalcType>\r\n"
        "        <ValType>4</ValType>\r\n"
        "        <Visible>true</Visible>\r\n"
        "        <Color>#ff0000</Color>\r\n"
        "        <Multiplier>2.500000</Multiplier>\r\n"
        "        <TagValueType>2</TagValueType>\r\n"
        "    </Variable>\r\n"
        "    <Variable>\r\n"
        "        <SourceType>28</SourceType>\r\n"
        "        <Name></Name>\r\n"
        "        <Param1>0</Param1>\r\n"
        "        <Param2>0</Param2>\r\n"
        "        <CalcType>0</CalcType>\r\n"
        "        <ValType>0</ValType>\r\n"
        "        <Visible>true</Visible>\r\n"
        "        <Color></Color>\r\n"
        "        <Multiplier>0.000000</Multiplier>\r\n"
        "        <TagValueType>0</TagValueType>\r\n"
        "        <Type>2</Type>\r\n"
        "        <Value>-56</Value>\r\n"
        "    </Variable>\r\n"
        "</Variables>\r\n";
    EXPECT_EQ(ReadFile(path), expected);
}

TEST(ReportFile, StoresOnlyTheMembersOfItsTypeAndScale)
{
    TempFolder folder;
    std::string path = folder.File("table.rep");
    Report table;
    table.Type = 3;
    table.AlternateBack = true;
    table.MapFile = "map.map";
    table.ScaleIntervalType = 4;
    table.DisplayTableTotal = true;
    ASSERT_TRUE(table.save(path));
    EXPECT_EQ(ReadFile(path),
              "<Report>\r\n    <Name></Name>\r\n    <Note></Note>\r\n    <ShiftWork>false</ShiftWork>\r\n"
              "    <UseScale>false</UseScale>\r\n    <Type>3</Type>\r\n"
              "    <DisplayTableTotal>true</DisplayTableTotal>\r\n</Report>\r\n<Variables />\r\n");

    Report read;
    ASSERT_TRUE(read.load(path));
    EXPECT_FALSE(read.AlternateBack);
    EXPECT_EQ(read.ScaleIntervalType, 1);
    EXPECT_EQ(read.MapFile, "");
    EXPECT_TRUE(read.DisplayTableTotal);

    Report map;
    map.Type = 2;
    map.MapFile = W("C:\\Карты\\город.map");
    ASSERT_TRUE(map.save(path));
    Report mapRead;
    ASSERT_TRUE(mapRead.load(path));
    EXPECT_EQ(mapRead.MapFile, map.MapFile);
    EXPECT_FALSE(mapRead.DisplayTableTotal);
}

TEST(ReportFile, RoundTripComparesEqual)
{
    TempFolder folder;
    std::string path = folder.File("graph.rep");
    Report written = GraphReport();
    written.Variables.push_back(Constant(1, ValueCell::fromBool(true)));
    // The bits of -123456 read as a real are a NaN: still no difference.
    written.Variables.push_back(Constant(3, ValueCell::fromInt(-123456)));
    written.Variables.push_back(Constant(4, ValueCell::fromFloat(-7.0f)));
    ASSERT_TRUE(written.save(path));
    Report read;
    ASSERT_TRUE(read.load(path));
    EXPECT_FALSE(read.differs(written));
    EXPECT_FALSE(written.differs(written));

    read.Variables[3].Value = ValueCell::fromInt(-123455);
    EXPECT_TRUE(read.differs(written));
}

TEST(ReportFile, DiffersOnEveryMember)
{
    Report base = GraphReport();
    std::vector<void (*)(Report&)> changes = {
        [](Report& r) { r.Name += "x"; },
        [](Report& r) { r.Note += "x"; },
        [](Report& r) { r.Type = 4; },
        [](Report& r) { r.MapFile = "m"; },
        [](Report& r) { r.AlternateBack = false; },
        [](Report& r) { r.AlterIntervalType = 9; },
        [](Report& r) { r.AlterIntervalValue = 9; },
        [](Report& r) { r.UseScale = false; },
        [](Report& r) { r.ScaleIntervalType = 9; },
        [](Report& r) { r.ScaleIntervalValue = 9; },
        [](Report& r) { r.DataContinuity = false; },
        [](Report& r) { r.DisplayTableTotal = true; },
        [](Report& r) { r.ShiftWork = true; },
        [](Report& r) { r.Variables.pop_back(); },
        [](Report& r) { r.Variables[0].UseScale = true; },
        [](Report& r) { r.Variables[0].ScaleIntervalValue = 1; },
        [](Report& r) { r.Variables[0].Multiplier = 2.25f; },
        [](Report& r) { r.Variables[1].Value.bytes[3] = 1; },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        Report changed = base;
        changes[i](changed);
        EXPECT_TRUE(changed.differs(base)) << "change " << i;
    }
}

TEST(ReportFile, ConstantsAreStoredByTheirType)
{
    TempFolder folder;
    std::string path = folder.File("constants.rep");
    Report report;
    report.Variables = {Constant(4, ValueCell::fromFloat(2.7f)), Constant(2, ValueCell::fromByte(int8_t(200))),
                        Constant(0, ValueCell::fromInt(77)), Constant(1, ValueCell::fromByte(5))};
    ASSERT_TRUE(report.save(path));
    std::string text = ReadFile(path);
    EXPECT_NE(text.find("<Type>4</Type>\r\n        <Value>2</Value>"), std::string::npos);
    EXPECT_NE(text.find("<Type>0</Type>\r\n    </Variable>"), std::string::npos);
    EXPECT_NE(text.find("<Type>1</Type>\r\n        <Value>true</Value>"), std::string::npos);

    Report read;
    ASSERT_TRUE(read.load(path));
    ASSERT_EQ(read.Variables.size(), 4u);
    EXPECT_EQ(read.Variables[0].Value.asFloat(), 2.0f);
    EXPECT_EQ(read.Variables[1].Value.firstByte(), 200);
    EXPECT_EQ(read.Variables[1].Value.asInt(), 200);
    EXPECT_EQ(read.Variables[2].Value.asInt(), 0);
    EXPECT_EQ(read.Variables[3].Value.asInt(), 1);
}

TEST(ReportFile, NumbersStayInTheCLocaleUnderADecimalComma)
{
    CommaLocale locale;
    ASSERT_TRUE(locale.Active()) << "the test locale was not built";
    char probe[16];
    snprintf(probe, sizeof probe, "%.1f", 2.5);
    ASSERT_STREQ(probe, "2,5");

    TempFolder folder;
    std::string path = folder.File("graph.rep");
    ASSERT_TRUE(GraphReport().save(path));
    EXPECT_NE(ReadFile(path).find("<Multiplier>2.500000</Multiplier>"), std::string::npos);
    Report read;
    ASSERT_TRUE(read.load(path));
    EXPECT_EQ(read.Variables[0].Multiplier, 2.5f);

    WriteFile(path, "<Report><Type>1</Type></Report><Variables><Variable><Multiplier>0.125</Multiplier>"
                    "</Variable><Variable><Multiplier>1,5</Multiplier></Variable></Variables>");
    ASSERT_TRUE(read.load(path));
    EXPECT_EQ(read.Variables[0].Multiplier, 0.125f);
    EXPECT_EQ(read.Variables[1].Multiplier, 1.0f);  // the comma ends the number
}

TEST(ReportFile, UnreadableFilesLeaveTheReportAsItWas)
{
    TempFolder folder;
    Report report = GraphReport();
    const Report original = report;
    std::vector<std::string> bad = {
        "",
        "<Report><Name>cut",
        "<Other><Name>x</Name></Other>",
        "not xml at all",
    };
    for (const std::string& bytes : bad) {
        std::string path = folder.File("bad.rep");
        WriteFile(path, bytes);
        EXPECT_FALSE(report.load(path)) << bytes;
        EXPECT_FALSE(report.differs(original)) << bytes;
    }
    EXPECT_FALSE(report.load(folder.File("missing.rep")));
    EXPECT_FALSE(report.differs(original));
    EXPECT_FALSE(report.save(folder.File("no/such/folder.rep")));
}

TEST(ReportFile, ReadsDamagedAndForeignContentLeniently)
{
    TempFolder folder;
    std::string path = folder.File("odd.rep");
    WriteFile(path,
              "<!-- written by hand -->\r\n"
              "<Report>\r\n"
              "  <Name></Name><Note><b>bold</b></Note><Extra>1</Extra>\r\n"
              "  <UseScale>true</UseScale><ScaleIntervalType>x</ScaleIntervalType>"
              "<ScaleIntervalValue>99999999999</ScaleIntervalValue>\r\n"
              "  <Type>7</Type><DisplayTableTotal>true</DisplayTableTotal>\r\n"
              "</Report>\r\n"
              "<Variables><Variable/><Other/><Variable><Visible>True</Visible><SourceType> 12abc</SourceType>"
              "<Name>  two   words  </Name></Variable></Variables>\r\n");
    Report report;
    report.Name = "kept";
    report.Note = "kept too";
    report.Variables.push_back(TagDescriptor());
    ASSERT_TRUE(report.load(path));
    EXPECT_EQ(report.Name, "kept");
    EXPECT_EQ(report.Note, "kept too");
    EXPECT_TRUE(report.UseScale);
    EXPECT_EQ(report.ScaleIntervalType, 0);
    EXPECT_EQ(report.ScaleIntervalValue, INT32_MAX);
    EXPECT_EQ(report.Type, 7);
    EXPECT_FALSE(report.DisplayTableTotal);  // not read for an unknown type

    ASSERT_EQ(report.Variables.size(), 2u);
    const VariableDescriptor& empty = report.Variables[0];
    EXPECT_EQ(empty.SourceType, 0);
    EXPECT_EQ(empty.Name, "");
    EXPECT_EQ(empty.Color, "");
    EXPECT_FALSE(empty.Visible);
    EXPECT_EQ(empty.Multiplier, 0.0f);
    EXPECT_EQ(empty.Param1, 0);
    EXPECT_FALSE(report.Variables[1].Visible);
    EXPECT_EQ(report.Variables[1].SourceType, 12);
    EXPECT_EQ(report.Variables[1].Name, "two words");

    WriteFile(path, "<Report><Name>only</Name></Report>");
    ASSERT_TRUE(report.load(path));
    EXPECT_EQ(report.Name, "only");
    EXPECT_EQ(report.Variables.size(), 2u);  // no "Variables": the list stays
}

TEST(ReportFile, TypeNamesAndScaleNames)
{
    std::vector<std::string> names = {"first"};
    reportTypeNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"first", W("График"), W("Карта"), W("Таблица"), W("Групповой")}));

    int index = -1;
    EXPECT_TRUE(scaleIndexByName(W("Смена"), index));
    EXPECT_EQ(index, 5);
    EXPECT_TRUE(scaleIndexByName(W("Без градации"), index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(scaleIndexByName(W("Неделя"), index));
    EXPECT_FALSE(scaleIndexByName("", index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(scaleNames().size(), 6u);
}

}  // namespace
