/*
 * Checks the three columns of a device's journal read position, each through its own getter and
 * setter, on a freshly created database. The parameterised fixture runs every test once per
 * column: reading a device never written, inserting the row and then updating it, a row holding
 * NULLs, an unknown device and a dropped table. Outcomes are judged by the getter, the trace log
 * and a direct connection's queries. A second fixture checks that the columns share one row per
 * device and that rolling back the caller's transaction undoes writes made inside it.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/database/DatabaseTestSupport.h"
#include "tests/support/StoredPosition.h"

namespace {

using Strings = std::vector<std::string>;

// One of the three columns of a device's journal read position, with its
// getter, its setter and the words of its trace texts.
struct Member {
    const char* column;
    bool (Vaultra::IDatabase::*get)(int, int&);
    void (Vaultra::IDatabase::*set)(int, int);
    const char* readText;
    const char* writeFailedText;
};

void PrintTo(const Member& member, std::ostream* out)
{
    *out << member.column;
}

// Each trace text is a prefix to which the device number is appended, as the tests below match.
const Member kMembers[] = {
    {"FramePtr", &Vaultra::IDatabase::GetFramePtr, &Vaultra::IDatabase::SetFramePtr,
     "Чтение указателя фрейма устройства: ", "Невозможно записать указатель фрейма устройства: "},
    {"RotationCount", &Vaultra::IDatabase::GetRotationCount, &Vaultra::IDatabase::SetRotationCount,
     "Чтение количества ротаций устройства: ", "Невозможно записать количество ротаций устройства: "},
    {"SessionID", &Vaultra::IDatabase::GetSessionID, &Vaultra::IDatabase::SetSessionID,
     "Чтение номера сессии устройства: ", "Невозможно записать номер сессии устройства: "},
};

class JournalBookkeepingTest : public TestSupport::LocalDatabaseTest, public ::testing::WithParamInterface<Member> {
protected:
    void SetUp() override
    {
        // Only devices 5 and 6 are added; 99 is never added, so it counts as unknown.
        CreateDatabase();
        Direct().AddDevice(5);
        Direct().AddDevice(6);
    }

    int Get(int sn) { return TestSupport::ReadPositionValue(db.Get(), GetParam().get, sn); }
    // Unlike Get, this keeps the getter's own answer, so it serves where the read is expected to
    // fail.
    bool Reads(int sn)
    {
        int value = 0;
        return (db.Get()->*GetParam().get)(sn, value);
    }
    // The setter returns nothing, so its outcome can only be seen in the table and the log.
    void Set(int sn, int value) { (db.Get()->*GetParam().set)(sn, value); }
    bool LogHas(const std::string& text) { return Log().find(text) != std::string::npos; }
};

TEST_P(JournalBookkeepingTest, NeverWrittenReadsZero)
{
    EXPECT_EQ(Get(5), 0);
    // For device 5 the trace line is the column's read prefix followed by "5\r\n".
    EXPECT_TRUE(LogHas(std::string("(Сообщение) - ") + GetParam().readText + "5\r\n"));
    EXPECT_TRUE(LogHas("(Отладка) - Значение : 0\r\n"));
}

TEST_P(JournalBookkeepingTest, FirstWriteInsertsTheRowLaterWritesUpdateIt)
{
    Set(5, 3);
    EXPECT_EQ(Get(5), 3);
    EXPECT_EQ(Direct().Integer("select count(*) from JournalParam"), 1);
    EXPECT_EQ(Direct().Integer(std::string("select ") + GetParam().column + " from JournalParam"), 3);
    // With 3 written, a sum of 3 leaves 0 for the other two columns together: 3 + 0 + 0.
    EXPECT_EQ(Direct().Integer("select FramePtr + RotationCount + SessionID from JournalParam"), 3)
        << "the other two columns hold 0";

    Set(5, -7);
    EXPECT_EQ(Get(5), -7);
    // A second write to device 5 must update its row rather than insert another one.
    EXPECT_EQ(Direct().Integer("select count(*) from JournalParam"), 1) << "no second row";
    // Device 6 still has no row after device 5's writes, so it reads the default 0.
    EXPECT_EQ(Get(6), 0) << "another device";
    EXPECT_TRUE(LogHas("(Отладка) - Значение : -7\r\n"));
}

// A row holding NULL in the written column is still the device's row.
TEST_P(JournalBookkeepingTest, RowWithANullColumnIsUpdated)
{
    // The device's row exists with all three position columns NULL.
    Direct().Execute("insert into JournalParam values(5, null, null, null)");
    // A NULL reads as 0, and the write then updates this row, so there is still one row.
    EXPECT_EQ(Get(5), 0);
    Set(5, 9);
    EXPECT_EQ(Get(5), 9);
    EXPECT_EQ(Direct().Integer("select count(*) from JournalParam"), 1);
}

TEST_P(JournalBookkeepingTest, UnknownDeviceGetsNoRow)
{
    Set(99, 1);
    // No row is made for a device missing from the device table; the failure shows only in the
    // log.
    EXPECT_TRUE(LogHas(std::string("(Ошибка) - ") + GetParam().writeFailedText + "99\r\n"));
    EXPECT_EQ(Direct().Integer("select count(*) from JournalParam"), 0);
}

TEST_P(JournalBookkeepingTest, MissingTableFailsTheReadAndIsCreatedOnlyByWriting)
{
    Direct().Execute("drop table JournalParam");
    // The missing table is reported as a failed read, not as a device that was never written.
    EXPECT_FALSE(Reads(5)) << "the table comes with the database: its absence is a fault, not a device never read";
    EXPECT_TRUE(LogHas("(Предупреждение) - Таблица JournalParam не существует\r\n"));
    EXPECT_FALSE(Direct().TableExists("JOURNALPARAM")) << "reading creates nothing";
    Set(5, 4);
    EXPECT_EQ(Get(5), 4);
}

// Each instance is named after its column, e.g. NeverWrittenReadsZero/FramePtr.
INSTANTIATE_TEST_SUITE_P(EachColumn, JournalBookkeepingTest, ::testing::ValuesIn(kMembers),
                         [](const ::testing::TestParamInfo<Member>& info) { return std::string(info.param.column); });

using JournalBookkeepingFamilyTest = TestSupport::LocalDatabaseTest;

TEST_F(JournalBookkeepingFamilyTest, ColumnsShareTheDevicesRow)
{
    CreateDatabase();
    Direct().AddDevice(5);
    // The first write to device 5 inserts its row with zeros in the other columns, giving
    // "5:0,3,0"; FramePtr then updates that same row to "5:100,3,0".
    db->SetRotationCount(5, 3);
    EXPECT_EQ(Direct().Strings("select Device || ':' || FramePtr || ',' || RotationCount || ',' || SessionID "
                               "from JournalParam"),
              Strings{"5:0,3,0"});
    db->SetFramePtr(5, 100);
    EXPECT_EQ(Direct().Strings("select Device || ':' || FramePtr || ',' || RotationCount || ',' || SessionID "
                               "from JournalParam"),
              Strings{"5:100,3,0"});
    EXPECT_EQ(TestSupport::StoredSessionID(db, 5), 0);
}

TEST_F(JournalBookkeepingFamilyTest, RolledBackOuterTransactionLeavesNothing)
{
    CreateDatabase();
    Direct().AddDevice(5);
    Direct().AddDevice(6);
    // Written outside any transaction, so the value 1 remains after the rollback.
    db->SetFramePtr(5, 1);
    db->StartTransaction();
    db->SetFramePtr(5, 2);
    db->SetSessionID(6, 3);
    EXPECT_EQ(TestSupport::StoredFramePtr(db, 5), 2) << "the transaction sees its own writes";
    EXPECT_EQ(TestSupport::StoredSessionID(db, 6), 3);
    // The rollback undoes the update for device 5 and the insert for device 6, leaving one row
    // with the value 1.
    db->RollbackTransaction();
    EXPECT_EQ(TestSupport::StoredFramePtr(db, 5), 1);
    EXPECT_EQ(TestSupport::StoredSessionID(db, 6), 0);
    EXPECT_EQ(Direct().Integer("select count(*) from JournalParam"), 1);
}

}  // namespace
