/*
 * Tests the factory that turns a descriptor into a variable object, and the base variable's
 * formatting and typed getters, without a database. createVariable picks a class and value kind
 * from SourceType, copies the descriptor's fields and keeps only the parameters the chosen class
 * uses. AbstractVariable wraps one ValueCell with a kind and here serves to check text, zero text
 * and conversions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/reports/AnalyticsVariable.h"
#include "app/reports/SourceVariables.h"
#include "app/reports/VariableFactory.h"
#include "common/InterfacePtr.h"
#include "tests/app/reports/ReportTestSupport.h"

namespace {

using namespace VariableLibrary;
using ReportTests::W;
using VariablePtr = Common::InterfacePtr<Variable>;

// Every descriptor gets Param1 7 and Param2 3, so an expected 0 below means the class has no such
// parameter or did not keep it.
VariableDescriptor Descriptor(int source)
{
    VariableDescriptor d;
    d.SourceType = source;
    d.Param1 = 7;
    d.Param2 = 3;
    return d;
}

TEST(VariableFactory, BuildsTheClassAndKindOfEachSource)
{
    struct Expect {
        int source;
        int kind;
        const char* type;  // "tag", "diesel", "gps", "sys", "analytics"
        int param1;
        int param2;
    };
    // Sources 11 and 23 to 27 keep both parameters, the tag sources and other diesel sources only
    // Param1, and GPS, system and analytics sources 15, 16, 20, 21 and 22 neither.
    std::vector<Expect> table = {
        {0, KindBool, "tag", 7, 0},          {1, KindByte, "tag", 7, 0},
        {2, KindInt, "tag", 7, 0},           {3, KindFloat, "tag", 7, 0},
        {4, KindFloat, "diesel", 7, 0},      {5, KindDuration, "diesel", 7, 0},
        {6, KindByte, "diesel", 7, 0},       {7, KindFloat, "diesel", 7, 0},
        {8, KindByte, "diesel", 7, 0},       {9, KindByte, "diesel", 7, 0},
        {10, KindInt, "diesel", 7, 0},       {11, KindInt, "diesel", 7, 3},
        {12, KindInt, "gps", 0, 0},          {15, KindFloat, "analytics", 0, 0},
        {16, KindFloat, "analytics", 0, 0},  {18, KindFloat, "gps", 0, 0},
        {19, KindBool, "sys", 0, 0},         {20, KindFloat, "analytics", 0, 0},
        {21, KindFloat, "analytics", 0, 0},  {22, KindDuration, "analytics", 0, 0},
        {23, KindInt, "analytics", 7, 3},    {24, KindInt, "analytics", 7, 3},
        {25, KindInt, "analytics", 7, 3},    {26, KindInt, "analytics", 7, 3},
        {27, KindDuration, "analytics", 7, 3},
    };
    for (const Expect& e : table) {
        VariablePtr v = createVariable(Descriptor(e.source), nullptr);
        ASSERT_TRUE(v) << e.source;
        EXPECT_EQ(v->valueKind(), e.kind) << e.source;
        EXPECT_EQ(v->sourceType(), e.source);
        EXPECT_EQ(v->name(), sourceTypeName(e.source));
        std::string type = e.type;
        int param1 = -1, param2 = -1;
        // Casts go from specific classes to the fallback: an object that is none of the first four
        // must be a SysVariable.
        if (auto* tag = dynamic_cast<TagVariable*>(v.Get())) {
            EXPECT_EQ(type, "tag");
            param1 = tag->param1();
            param2 = 0;
        } else if (auto* diesel = dynamic_cast<DieselVariable*>(v.Get())) {
            EXPECT_EQ(type, "diesel");
            param1 = diesel->param1();
            param2 = diesel->param2();
        } else if (auto* analytics = dynamic_cast<AnalyticsVariable*>(v.Get())) {
            EXPECT_EQ(type, "analytics");
            param1 = analytics->param1();
            param2 = analytics->param2();
        } else if (dynamic_cast<GPSVariable*>(v.Get())) {
            EXPECT_EQ(type, "gps");
            param1 = param2 = 0;
        } else {
            EXPECT_NE(dynamic_cast<SysVariable*>(v.Get()), nullptr);
            EXPECT_EQ(type, "sys");
            param1 = param2 = 0;
        }
        EXPECT_EQ(param1, e.param1) << e.source;
        EXPECT_EQ(param2, e.param2) << e.source;
    }
    // Numbers with no class, inside and outside 0 to 28, make createVariable return null.
    for (int source : {13, 14, 17, 28, -1, 29, 1000})
        EXPECT_EQ(createVariable(Descriptor(source), nullptr), nullptr) << source;
}

TEST(VariableFactory, CopiesTheDescriptor)
{
    VariableDescriptor d = Descriptor(2);
    d.Name = W("Обороты");
    d.Visible = false;
    d.CalcType = 0;
    d.ValType = 4;
    d.Color = "#00ff00";
    d.UseScale = true;
    d.ScaleIntervalType = 2;
    d.ScaleIntervalValue = 3;
    d.Multiplier = 0.5f;
    // TagValueType 1 turns the integer tag source 2 into a duration, as valueKind shows.
    d.TagValueType = 1;
    VariablePtr v = createVariable(d, nullptr);
    EXPECT_EQ(v->name(), W("Обороты"));
    EXPECT_FALSE(v->visible());
    EXPECT_EQ(v->calcType(), 0);
    EXPECT_EQ(v->valType(), 4);
    EXPECT_EQ(v->color(), "#00ff00");
    EXPECT_TRUE(v->useScale());
    EXPECT_EQ(v->scaleIntervalType(), 2);
    EXPECT_EQ(v->scaleIntervalValue(), 3);
    EXPECT_EQ(v->multiplier(), 0.5f);
    EXPECT_EQ(v->valueKind(), KindDuration);
    // Serial starts at 0 and the range off.
    EXPECT_EQ(v->serial(), 0);
    EXPECT_FALSE(v->useRange());

    // Source 18 with no name set takes its default name from the source type.
    EXPECT_EQ(VariablePtr(createVariable(Descriptor(18), nullptr))->name(), W("Пробег"));
}

TEST(Variable, WithoutDatabaseTheSeriesIsEmpty)
{
    // With a null database, recompute leaves an empty series without failing, even with shift work
    // on.
    VariablePtr v = createVariable(Descriptor(12), nullptr);
    v->setShiftWork(true);
    v->recompute();
    EXPECT_FALSE(v->next());
    ValueCell value = ValueCell::fromInt(42);
    // With no current point, currentValue and currentTime leave their arguments as they were,
    // while toInt gives 0 and formatValue writes "0".
    v->currentValue(value);
    EXPECT_EQ(value.asInt(), 42);
    CommonData::DateTime time = ReportTests::At("2024-01-01 10:00:00");
    v->currentTime(time);
    EXPECT_EQ(ReportTests::Text(time), "2024-01-01 10:00:00");
    EXPECT_EQ(v->toInt(), 0);
    std::string text = "x";
    v->formatValue(text);
    EXPECT_EQ(text, "0");
    EXPECT_FALSE(v->useScale());  // nothing computed, nothing rewritten
}

// out starts as "unchanged", so that result shows formatValue wrote nothing.
std::string Format(const ValueCell& value, int kind, int source = 0)
{
    AbstractVariable v(value, kind);
    v.setSourceType(source);
    std::string out = "unchanged";
    v.formatValue(out);
    return out;
}

TEST(Variable, FormatsByValueKind)
{
    // Reals get two decimals and a comma: 12.345 becomes 12,35; infinity and NaN become "-".
    EXPECT_EQ(Format(ValueCell::fromFloat(12.345f), KindFloat), "12,35");
    EXPECT_EQ(Format(ValueCell::fromFloat(-0.5f), KindFloat), "-0,50");
    EXPECT_EQ(Format(ValueCell::fromFloat(std::numeric_limits<float>::infinity()), KindFloat), "-");
    EXPECT_EQ(Format(ValueCell::fromFloat(std::nanf("")), KindFloat), "-");
    EXPECT_EQ(Format(ValueCell::fromByte(-5), KindByte), "-5");
    EXPECT_EQ(Format(ValueCell::fromInt(-123456), KindInt), "-123456");
    EXPECT_EQ(Format(ValueCell::fromBool(true), KindBool, OnOffSource), W("Вкл"));
    EXPECT_EQ(Format(ValueCell::fromBool(false), KindBool, OnOffSource), W("Выкл"));
    EXPECT_EQ(Format(ValueCell::fromBool(true), KindBool), "1");
    EXPECT_EQ(Format(ValueCell::fromInt(3725), KindDuration), "1:02:05");
    // A negative duration takes one minus before the whole h:mm:ss. INT32_MIN is 2147483648 s:
    // 596523 h is 2147482800 s, leaving 848 s = 14 min 8 s. Hours do not wrap at 24: 360000 s is
    // 100:00:00.
    EXPECT_EQ(Format(ValueCell::fromInt(-3725), KindDuration), "-1:02:05");
    EXPECT_EQ(Format(ValueCell::fromInt(-65), KindDuration), "-0:01:05");
    EXPECT_EQ(Format(ValueCell::fromInt(INT32_MIN), KindDuration), "-596523:14:08");
    EXPECT_EQ(Format(ValueCell::fromInt(360000), KindDuration), "100:00:00");
    // Kind 9 is no known kind and leaves the text untouched.
    EXPECT_EQ(Format(ValueCell::fromInt(1), 9), "unchanged");

    std::vector<std::pair<int, std::string>> zeros = {{KindBool, "0"},     {KindByte, "0"},           {KindInt, "0"},
                                                      {KindFloat, "0,00"}, {KindDuration, "0:00:00"}, {0, "kept"}};
    for (const auto& [kind, text] : zeros) {
        // zeroText writes the zero of each kind; kind 0 is unknown and keeps the text.
        AbstractVariable v(ValueCell(), kind);
        std::string out = "kept";
        v.zeroText(out);
        EXPECT_EQ(out, text) << kind;
    }
}

TEST(Variable, TypedGettersConvertByKind)
{
    struct Expect {
        ValueCell value;
        int kind;
        bool asBool;
        int asByte;
        int asInt;
        float asFloat;
    };
    // Int 300 as a byte keeps its low eight bits, 300 − 256 = 44; floats truncate toward zero,
    // -2.7 to -2; 1e20 gives INT32_MAX as an int and 0 as a byte; a duration reads only as an int;
    // kind 0 reads 0 throughout.
    std::vector<Expect> table = {
        {ValueCell::fromBool(true), KindBool, true, 1, 1, 1.0f},
        {ValueCell::fromByte(-3), KindByte, false, -3, -3, -3.0f},
        {ValueCell::fromInt(300), KindInt, true, 44, 300, 300.0f},
        {ValueCell::fromFloat(-2.7f), KindFloat, false, -2, -2, -2.7f},
        {ValueCell::fromFloat(1e20f), KindFloat, true, 0, INT32_MAX, 1e20f},
        {ValueCell::fromInt(3725), KindDuration, false, 0, 3725, 0.0f},
        {ValueCell::fromInt(5), 0, false, 0, 0, 0.0f},
    };
    for (const Expect& e : table) {
        AbstractVariable v(e.value, e.kind);
        EXPECT_EQ(v.toBool(), e.asBool) << e.kind;
        EXPECT_EQ(v.toByte(), e.asByte) << e.kind;
        EXPECT_EQ(v.toInt(), e.asInt) << e.kind;
        EXPECT_EQ(v.toFloat(), e.asFloat) << e.kind;
    }
    AbstractVariable v(ValueCell::fromInt(1), KindInt);
    // A lone AbstractVariable never runs out: each next() returns true.
    EXPECT_TRUE(v.next());
    EXPECT_TRUE(v.next());
    v.setValue(ValueCell::fromInt(9));
    EXPECT_EQ(v.toInt(), 9);
    CommonData::DateTime time = ReportTests::At("2024-01-01 10:00:00");
    // It overwrites the given time, whose year becomes 0.
    v.currentTime(time);
    EXPECT_EQ(time.year, 0);
}

}  // namespace
