/*
 * Checks the date and time codecs against Firebird's day and time numbers, the repair that
 * timestamp conversion applies to a caller's record, and the client layer of attachment,
 * transaction and statement on an embedded database made for each test. The fixture creates the
 * database with page size 8192 and charset WIN1252 and adds table T before any test body runs. Run
 * gives each body its own started transaction and a statement that is released before the commit.
 * Within a body the order is Prepare, then Set, then Execute, then Fetch, then Get.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "database/firebird/Attachment.h"
#include "database/firebird/Error.h"
#include "database/firebird/Statement.h"
#include "database/firebird/Timestamp.h"
#include "database/firebird/Transaction.h"
#include "database/local/TimestampConversion.h"
#include "tests/database/DatabaseTestSupport.h"

namespace {

using namespace Vaultra;
using TestSupport::At;

// One calendar date and whether EncodeDate must accept it.
struct CalendarCase {
    int year, month, day;
    bool valid;
};

// Makes gtest name a failing parameter as year-month-day rather than as raw bytes.
void PrintTo(const CalendarCase& c, std::ostream* out)
{
    *out << c.year << "-" << c.month << "-" << c.day;
}

class CalendarTest : public ::testing::TestWithParam<CalendarCase> {};

TEST_P(CalendarTest, AcceptsExactlyTheDatesFirebirdHolds)
{
    const CalendarCase& c = GetParam();
    // 12345 is a sentinel, so a rejected date can be seen to leave the output untouched.
    ISC_DATE date = 12345;
    EXPECT_EQ(Fb::EncodeDate(c.year, c.month, c.day, date), c.valid);
    if (!c.valid) {
        EXPECT_EQ(date, 12345) << "a rejected date leaves the result alone";
        return;
    }
    // An accepted date must decode back to the same year, month and day.
    int year = 0, month = 0, day = 0;
    Fb::DecodeDate(date, year, month, day);
    EXPECT_EQ(year, c.year);
    EXPECT_EQ(month, c.month);
    EXPECT_EQ(day, c.day);
}

// 1-1-1 and 9999-12-31 are the outer bounds, with years 0 and 10000 just outside them. 2000-02-29
// is accepted because 2000 divides by 400, while 1900-02-29 is refused because 1900 divides by
// 100. Month 13, day 0 and April 31 are also refused.
INSTANTIATE_TEST_SUITE_P(Dates, CalendarTest,
                         ::testing::Values(CalendarCase{1, 1, 1, true}, CalendarCase{1858, 11, 17, true},
                                           CalendarCase{2000, 2, 29, true}, CalendarCase{2024, 12, 31, true},
                                           CalendarCase{9999, 12, 31, true}, CalendarCase{0, 1, 1, false},
                                           CalendarCase{10000, 1, 1, false}, CalendarCase{1900, 2, 29, false},
                                           CalendarCase{2023, 2, 29, false}, CalendarCase{2023, 4, 31, false},
                                           CalendarCase{2023, 13, 1, false}, CalendarCase{2023, 1, 0, false}));

// Day 0 is 1858-11-17, and 2000-01-01 is day 51544. Times count units of 1/10000 second, so
// 23:59:59 is 86399 × 10000.
TEST(FirebirdCalendar, DayNumbersAreFirebirdsOwn)
{
    ISC_DATE date = -1;
    ASSERT_TRUE(Fb::EncodeDate(1858, 11, 17, date));
    EXPECT_EQ(date, 0);
    ASSERT_TRUE(Fb::EncodeDate(2000, 1, 1, date));
    EXPECT_EQ(date, 51544);

    ISC_TIME time = 0;
    ASSERT_TRUE(Fb::EncodeTime(23, 59, 59, time));
    EXPECT_EQ(time, ISC_TIME(86399) * 10000);
    EXPECT_FALSE(Fb::EncodeTime(24, 0, 0, time));
    EXPECT_FALSE(Fb::EncodeTime(0, 60, 0, time));
    EXPECT_FALSE(Fb::EncodeTime(0, 0, 60, time));
    int hour = 0, minute = 0, second = 0;
    // 3723 s is 1 h 2 min 3 s, giving 10203. The extra 9999 units are below one second and are
    // dropped.
    Fb::DecodeTime(ISC_TIME(3723) * 10000 + 9999, hour, minute, second);
    EXPECT_EQ(hour * 10000 + minute * 100 + second, 10203) << "sub-second units dropped";
}

// Year 0 and day 0 are raised to 1 in the caller's record itself. Year 10000 and 2023-02-29 stay
// as they are in the record but are stored as 1-1-1 with the time kept. Hour 24 stays in the
// record but is stored as 0:00:00 on the same day.
TEST(TimestampConversion, RepairsTheRecordAndFallsBackToFirebirdsFirstDay)
{
    struct Case {
        CommonData::DateTime in;
        CommonData::DateTime repaired;  // what the caller's time becomes
        CommonData::DateTime stored;
    } cases[] = {
        {At(0, 0, 0, 10, 20, 30), At(1, 1, 1, 10, 20, 30), At(1, 1, 1, 10, 20, 30)},
        {At(2024, 5, 0, 1, 2, 3), At(2024, 5, 1, 1, 2, 3), At(2024, 5, 1, 1, 2, 3)},
        {At(10000, 5, 6, 7, 8, 9), At(10000, 5, 6, 7, 8, 9), At(1, 1, 1, 7, 8, 9)},
        {At(2023, 2, 29, 7, 8, 9), At(2023, 2, 29, 7, 8, 9), At(1, 1, 1, 7, 8, 9)},
        {At(2024, 5, 6, 24, 0, 0), At(2024, 5, 6, 24, 0, 0), At(2024, 5, 6, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        CommonData::DateTime time = c.in;
        // 123 must survive ToTimestamp, and the 55 set below must be cleared to 0 by
        // FromTimestamp.
        time.msecond = 123;
        ISC_TIMESTAMP timestamp;
        ToTimestamp(time, timestamp);
        EXPECT_EQ(time, c.repaired);
        EXPECT_EQ(time.msecond, 123) << "the millisecond is left alone";
        CommonData::DateTime back;
        back.msecond = 55;
        FromTimestamp(timestamp, back);
        EXPECT_EQ(back, c.stored);
        EXPECT_EQ(back.hour, c.stored.hour);
        EXPECT_EQ(back.msecond, 0);
    }
}

// The client layer on its own, on an embedded database of the test.
class FirebirdLayerTest : public ::testing::Test {
protected:
    // The charset is WIN1252 both for the connection and as the database default.
    FirebirdLayerTest()
    {
        Fb::ConnectionParams params;
        params.database = folder.File("layer.fdb");
        params.user = "SYSDBA";
        params.charset = "WIN1252";
        attachment = std::make_shared<Fb::Attachment>(params);
        Fb::CreationParams creation;
        creation.pageSize = 8192;
        creation.defaultCharset = "WIN1252";
        attachment->Create(creation);
        Run([](Fb::Statement& s) {
            s.ExecuteImmediate("create table T(id integer, small smallint, big bigint, amount float, "
                               "stamp timestamp, text varchar(40))");
        });
    }

    // The statement sits in an inner scope so it is gone before Commit. If the body throws, the
    // transaction is released uncommitted, which the last test shows rolls it back.
    template <class Body>
    void Run(Body body)
    {
        auto transaction = std::make_shared<Fb::Transaction>(attachment);
        transaction->Start();
        {
            Fb::Statement statement(transaction);
            body(statement);
        }
        transaction->Commit();
    }

    // Members are built in declaration order, so the folder exists before the attachment creates
    // its file there. The attachment is destroyed before the folder.
    TestSupport::TempFolder folder;
    std::shared_ptr<Fb::Attachment> attachment;
};

TEST_F(FirebirdLayerTest, PreparedOnceBoundByPositionExecutedMany)
{
    // Quotes and SQL inside a bound value must arrive as plain text.
    const std::string hostile = "O'Brien'); drop table T; --";
    Run([&](Fb::Statement& s) {
        s.Prepare("insert into T values(?,?,?,?,?,?)");
        ASSERT_EQ(s.ParameterCount(), 6);
        ISC_TIMESTAMP stamp;
        CommonData::DateTime time = At(2024, 2, 29, 23, 59, 58);
        ToTimestamp(time, stamp);
        // Rows 1 to 3 get small = -i and amount = 0.5 × i.
        for (int i = 1; i <= 3; ++i) {
            s.SetInteger(1, i);
            s.SetSmallint(2, int16_t(-i));
            s.SetBigint(3, INT64_C(1) << 40);
            s.SetFloat(4, 0.5f * i);
            s.SetTimestamp(5, stamp);
            s.SetString(6, hostile);
            s.Execute();
        }
        // Row 4 sets only id and two NULLs, so big, amount and stamp keep the values bound for row
        // 3. That is why amount is read back as 1.5 below.
        s.SetInteger(1, 4);
        s.SetNull(2);
        s.SetNull(6);
        s.Execute();
    });

    int rows = 0;
    Run([&](Fb::Statement& s) {
        s.Prepare("select id, small, big, amount, stamp, text from T where id <= ? order by id");
        s.SetInteger(1, 4);
        s.Execute();
        while (s.Fetch()) {
            ++rows;
            int32_t id = 0, small = 0;
            int64_t big = 0;
            float real = 0;
            ISC_TIMESTAMP stamp;
            std::string text = "untouched";
            ASSERT_TRUE(s.GetInteger(1, id));
            ASSERT_TRUE(s.GetBigint(3, big));
            ASSERT_TRUE(s.GetFloat(4, real));
            ASSERT_TRUE(s.GetTimestamp(5, stamp));
            EXPECT_EQ(id, rows);
            EXPECT_EQ(big, INT64_C(1) << 40);
            EXPECT_FLOAT_EQ(real, 0.5f * (id == 4 ? 3 : id));
            CommonData::DateTime time;
            FromTimestamp(stamp, time);
            EXPECT_EQ(time, At(2024, 2, 29, 23, 59, 58));
            if (id < 4) {
                ASSERT_TRUE(s.GetInteger(2, small));
                EXPECT_EQ(small, -id);
                ASSERT_TRUE(s.GetString(6, text));
                EXPECT_EQ(text, hostile) << "text goes in as data, never as SQL";
            } else {
                // 77 is a sentinel: a NULL column makes the getter return false without writing.
                small = 77;
                EXPECT_FALSE(s.GetInteger(2, small));
                EXPECT_EQ(small, 77) << "NULL leaves the value alone";
                EXPECT_FALSE(s.GetString(6, text));
                EXPECT_EQ(text, "untouched");
            }
        }
    });
    EXPECT_EQ(rows, 4);
}

TEST_F(FirebirdLayerTest, FailuresCarryFirebirdsMessage)
{
    try {
        // Firebird uppercases unquoted identifiers, so the message names MISSING.
        Run([](Fb::Statement& s) { s.Prepare("select * from Missing"); });
        FAIL() << "a missing table must fail";
    } catch (const Fb::Error& error) {
        EXPECT_NE(std::string(error.what()).find("MISSING"), std::string::npos) << error.what();
        EXPECT_NE(error.Code(), 0);
    }

    // Only the first of two parameters is bound.
    EXPECT_THROW(Run([](Fb::Statement& s) {
                     s.Prepare("insert into T(id, small) values(?, ?)");
                     s.SetInteger(1, 1);
                     s.Execute();
                 }),
                 Fb::Error)
        << "every parameter must be set";
    // No statement has been prepared, so there is no position 3 to bind.
    EXPECT_THROW(Run([](Fb::Statement& s) { s.SetInteger(3, 1); }), Fb::Error);
    // The varchar column is read through the integer getter.
    EXPECT_THROW(Run([](Fb::Statement& s) {
                     s.ExecuteImmediate("insert into T(id, text) values(1, 'x')");
                     s.Prepare("select text from T");
                     s.Execute();
                     ASSERT_TRUE(s.Fetch());
                     int32_t value;
                     s.GetInteger(1, value);
                 }),
                 Fb::Error)
        << "text is not read as a number";
}

// AffectedRows reports the last Execute only: 2 rows for id >= 1, then 0 for id >= 3.
TEST_F(FirebirdLayerTest, CountsAffectedRows)
{
    Run([](Fb::Statement& s) {
        s.ExecuteImmediate("insert into T(id) values(1)");
        s.ExecuteImmediate("insert into T(id) values(2)");
        s.Prepare("update T set small = 5 where id >= ?");
        s.SetInteger(1, 1);
        s.Execute();
        EXPECT_EQ(s.AffectedRows(), 2);
        s.SetInteger(1, 3);
        s.Execute();
        EXPECT_EQ(s.AffectedRows(), 0);
    });
}

TEST_F(FirebirdLayerTest, CreateNeverReplacesAnExistingFile)
{
    // The fixture's attachment is detached before a second attachment tries to create a database
    // at the same path.
    attachment->Detach();
    Fb::ConnectionParams params;
    params.database = folder.File("layer.fdb");
    params.user = "SYSDBA";
    Fb::Attachment second(params);
    EXPECT_THROW(second.Create(Fb::CreationParams()), Fb::Error);
    // Reattaching and finding T shows the failed Create left the existing file intact.
    attachment->Attach();
    int tables = 0;
    Run([&](Fb::Statement& s) {
        s.Prepare("select count(*) from rdb$relations where rdb$relation_name = 'T'");
        s.Execute();
        ASSERT_TRUE(s.Fetch());
        s.GetInteger(1, tables);
    });
    EXPECT_EQ(tables, 1);
}

// The transaction and statement leave scope without a commit, so the insert must not be counted.
TEST_F(FirebirdLayerTest, UncommittedTransactionIsRolledBackWhenReleased)
{
    {
        auto transaction = std::make_shared<Fb::Transaction>(attachment);
        transaction->Start();
        Fb::Statement statement(transaction);
        statement.ExecuteImmediate("insert into T(id) values(9)");
    }
    int rows = -1;
    Run([&](Fb::Statement& s) {
        s.Prepare("select count(*) from T");
        s.Execute();
        ASSERT_TRUE(s.Fetch());
        s.GetInteger(1, rows);
    });
    EXPECT_EQ(rows, 0);
}

}  // namespace
