/*
 * Fills report-core Report records field by field and saves them with Report::save, so the files
 * carry that class's own layout. The map-file tests compare the plug-in's edits against these
 * bytes and against DesktopMapReport read back.
 */
#include "tests/installer-plugin/DesktopReports.h"

#include "common/Cp1251.h"

namespace PlinstoTests {

Report DesktopMapReport()
{
    Report report;
    // Utf8ToCp1251 turns the UTF-8 literal into Windows-1251 bytes, so the saved name is not plain
    // ASCII.
    report.Name = Common::Utf8ToCp1251("Карта рейса");
    report.Note = "m1";
    report.Type = MapReport;
    report.MapFile = "C:\\old\\y.map";
    report.ShiftWork = true;
    report.UseScale = true;
    report.ScaleIntervalType = 2;
    report.ScaleIntervalValue = 3;
    report.DataContinuity = true;

    VariableDescriptor tag;
    tag.SourceType = 3;
    tag.Name = Common::Utf8ToCp1251("Скорость");
    tag.Param1 = 7;
    tag.Param2 = -1;
    tag.CalcType = 1;
    tag.ValType = 2;
    tag.Visible = true;
    tag.Color = "#00ff00";
    tag.Multiplier = 1.5f;
    tag.TagValueType = 2;
    report.Variables.push_back(tag);

    VariableDescriptor constant;
    constant.SourceType = 28;
    constant.Name = "limit";
    constant.Type = 2;
    // 200 does not fit int8_t and becomes -56, the same bit pattern as the unsigned byte 200.
    constant.Value = ValueCell::fromByte(int8_t(200));
    constant.Visible = true;
    report.Variables.push_back(constant);
    return report;
}

bool WriteDesktopReports(const std::string& folder)
{
    Report graph;
    graph.Name = "t1";
    graph.Type = GraphReport;
    graph.AlternateBack = true;
    graph.MapFile = "C:\\never\\written.map";

    Report second;
    second.Name = "m2";
    second.Type = MapReport;
    second.MapFile = "C:\\old\\z.map";

    // && stops at the first failed save, so a false result may leave the later files unwritten.
    return graph.save(folder + "/t1.rep") && DesktopMapReport().save(folder + "/m1.rep") &&
           second.save(folder + "/m2.rep");
}

}  // namespace PlinstoTests
