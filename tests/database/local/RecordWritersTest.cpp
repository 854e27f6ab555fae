/*
 * Tests that each list writer stores a device's records in its own table: the column values and
 * their sign handling, ids taken from the table's generator, repaired times, empty lists, tables
 * that are missing, and what remains when one record fails. SetUp gives every test a new database
 * holding device 7. Rows reads stored columns back as text and LogHas searches the log. The tests
 * that call StartTransaction first show how a failing writer behaves inside the caller's
 * transaction, unlike one running in its own.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/database/DatabaseTestSupport.h"

namespace {

using Strings = std::vector<std::string>;
using TestSupport::At;

// The only device added in SetUp; records for any other serial, such as kDevice + 1, are refused
// by the table's foreign key.
const int kDevice = 7;

class RecordWritersTest : public TestSupport::LocalDatabaseTest {
protected:
    void SetUp() override
    {
        CreateDatabase();
        // The device row must exist before any writer runs, since each record table refers to
        // Device through a foreign key (FK_SYS is named in the error for an unknown device).
        Direct().AddDevice(kDevice);
    }

    // `columns` of the device's rows of a table as text, in id order.
    Strings Rows(const std::string& table, const std::string& columns)
    {
        // Appending '' makes every selected expression text, so each row comes back as one string;
        // ordering by id gives insertion order, because ids are drawn from the generator as
        // records are stored.
        return Direct().Strings("select " + columns + " || '' from " + table + " where Device = " +
                                std::to_string(kDevice) + " order by id");
    }

    bool LogHas(const std::string& text) { return Log().find(text) != std::string::npos; }
};

// A new database's generator stands at 1 and each record takes the next value, so three records
// get ids 2, 3 and 4.
TEST_F(RecordWritersTest, GpsRecordsTakeGeneratorIdsAndKeepLatitudeApartFromLongitude)
{
    std::vector<CommonData::GPSData> records(3);
    for (int i = 0; i < 3; ++i) {
        records[size_t(i)].Time = At(2024, 5, 6, 7, 8, 9 + i);
        records[size_t(i)].Speed = 100 + i;
        // Latitude and longitude differ, so a swap of the two columns would show in the row.
        records[size_t(i)].Latitude = 55.5f;
        records[size_t(i)].Longitude = 37.25f;
    }
    // 0xFF as int8_t is -1 and must be stored as -1, not 255; 127 checks the top of the range, and
    // records[0] keeps its default 0.
    records[1].Direction = int8_t(0xFF);
    records[2].Direction = 127;
    ASSERT_TRUE(db->AddGPSDataList(kDevice, records));

    EXPECT_EQ(Rows("GPS", "id || ' ' || DateTime || ' ' || Speed || ' ' || Direction || ' ' || latitude || ' ' || "
                          "longitude"),
              (Strings{"2 2024-05-06 07:08:09.0000 100 0 55.500000 37.250000",
                       "3 2024-05-06 07:08:10.0000 101 -1 55.500000 37.250000",
                       "4 2024-05-06 07:08:11.0000 102 127 55.500000 37.250000"}));
    // Reading the generator with step 0 does not advance it: 1 plus three records gives 4.
    EXPECT_EQ(Direct().Integer("select gen_id(Gen_GPS_ID, 0) from rdb$database"), 4);
    // The writer logs one record naming the device and one with the list's size, each ending in
    // CRLF.
    EXPECT_TRUE(LogHas("(Сообщение) - Добавление GPS данных устройства: 7\r\n"));
    EXPECT_TRUE(LogHas("(Отладка) - Количество элементов списка: 3\r\n"));
}

// Each signed field keeps its sign when widened: Type 0xFF gives -1, cData 0x80 gives -128, nData
// INT_MIN is kept whole, and fData -1.25 comes back with seven decimals.
TEST_F(RecordWritersTest, SysRecordsWidenTheirSignedBytes)
{
    CommonData::SysData record;
    record.Time = At(2024, 1, 2, 3, 4, 5);
    record.Type = int8_t(0xFF);
    record.cData = int8_t(0x80);
    record.nData = INT_MIN;
    record.fData = -1.25f;
    ASSERT_TRUE(db->AddSysDataList(kDevice, {record}));
    EXPECT_EQ(Rows("Sys", "Type || ' ' || cData || ' ' || nData || ' ' || fData"),
              Strings{"-1 -128 -2147483648 -1.2500000"});
}

// Fields are set in another order than the table's columns, with distinct values, so a value
// written to the wrong column shows: FuelLevel comes fourth, before WorkTime, and the six
// Thermopairs fill Thermopair0 to Thermopair5 in order.
TEST_F(RecordWritersTest, DieselRecordsFollowTheTableColumnOrder)
{
    CommonData::DieselData record;
    record.Time = At(2024, 1, 2, 3, 4, 5);
    record.Number = 200;
    // State 255 is stored as 255, unlike the signed bytes of Sys.
    record.State = 255;
    record.DRT = 11;
    record.WorkTime = 22;
    record.RefrigTemp = -1;
    record.OilPress = 127;
    record.OilTemp = -128;
    record.AirTemp = 5;
    record.FuelLevel = -5;
    const int16_t pairs[6] = {-32768, 32767, -1, 0, 1, 1000};
    std::copy(pairs, pairs + 6, record.Thermopairs);
    ASSERT_TRUE(db->AddDieselDataList(kDevice, {record}));
    EXPECT_EQ(Rows("Diesel", "Number || ' ' || State || ' ' || DRT || ' ' || FuelLevel || ' ' || WorkTime || ' ' || "
                             "RefrigTemp || ' ' || OilPress || ' ' || OilTemp || ' ' || AirTemp || ' ' || "
                             "Thermopair0 || ' ' || Thermopair1 || ' ' || Thermopair2 || ' ' || Thermopair3 || ' ' || "
                             "Thermopair4 || ' ' || Thermopair5"),
              Strings{"200 255 11 -5 22 -1 127 -128 5 -32768 32767 -1 0 1 1000"});
}

TEST_F(RecordWritersTest, TagRecordsStoreTheirValues)
{
    // off keeps its default Value, which is stored as 0, while true is stored as 1.
    CommonData::BitTag on, off;
    on.Number = 1;
    on.Value = true;
    off.Number = 2;
    ASSERT_TRUE(db->AddBitTagList(kDevice, {on, off}));
    CommonData::ByteTag byte;
    byte.Number = 3;
    // 0x80 as int8_t is -128, the lowest byte value.
    byte.Value = int8_t(0x80);
    ASSERT_TRUE(db->AddByteTagList(kDevice, {byte}));
    CommonData::IntTag low, high;
    low.Number = 4;
    low.Value = INT_MIN;
    // A negative tag number is stored as it is.
    high.Number = -4;
    high.Value = INT_MAX;
    ASSERT_TRUE(db->AddIntTagList(kDevice, {low, high}));
    CommonData::FloatTag real;
    real.Number = 5;
    real.Value = 3.5f;
    ASSERT_TRUE(db->AddFloatTagList(kDevice, {real}));

    EXPECT_EQ(Rows("BitTag", "Number || '=' || Val"), (Strings{"1=1", "2=0"}));
    EXPECT_EQ(Rows("ByteTag", "Number || '=' || Val"), Strings{"3=-128"});
    EXPECT_EQ(Rows("IntTag", "Number || '=' || Val"), (Strings{"4=-2147483648", "-4=2147483647"}));
    EXPECT_EQ(Rows("FloatTag", "Number || '=' || Val"), Strings{"5=3.5000000"});
}

// Day zero is stored as 0001-01-01 with its time; hour 24 gives midnight of the same day, dropping
// its 30 minutes; milliseconds 250 are dropped, as every stored time ends in .0000.
TEST_F(RecordWritersTest, TimesAreRepairedInTheStoredCopyOnly)
{
    std::vector<CommonData::FloatTag> records(3);
    records[0].Time = At(0, 0, 0, 13, 14, 15);
    records[1].Time = At(2024, 6, 7, 24, 30, 0);
    records[2].Time = At(2024, 6, 7, 8, 9, 10);
    records[2].Time.msecond = 250;
    ASSERT_TRUE(db->AddFloatTagList(kDevice, records));
    EXPECT_EQ(Rows("FloatTag", "DateTime"),
              (Strings{"0001-01-01 13:14:15.0000", "2024-06-07 00:00:00.0000", "2024-06-07 08:09:10.0000"}));
    // The repair happens on a copy: the caller's vector still holds day 0.
    EXPECT_EQ(records[0].Time, At(0, 0, 0, 13, 14, 15)) << "the caller's record is not changed";
    EXPECT_EQ(records[0].Time.day, 0);
}

// The GPS writer returns false for an empty list while the other six return true; none of them
// logs a failure or stores a row.
TEST_F(RecordWritersTest, EmptyListsStoreNothingAndOnlyGpsRefusesThem)
{
    EXPECT_FALSE(db->AddGPSDataList(kDevice, {}));
    EXPECT_TRUE(db->AddSysDataList(kDevice, {}));
    EXPECT_TRUE(db->AddDieselDataList(kDevice, {}));
    EXPECT_TRUE(db->AddBitTagList(kDevice, {}));
    EXPECT_TRUE(db->AddByteTagList(kDevice, {}));
    EXPECT_TRUE(db->AddIntTagList(kDevice, {}));
    EXPECT_TRUE(db->AddFloatTagList(kDevice, {}));
    EXPECT_FALSE(LogHas("Невозможно добавление")) << "an empty list is no failure";
    for (const char* table : {"GPS", "Sys", "Diesel", "BitTag", "ByteTag", "IntTag", "FloatTag"})
        EXPECT_EQ(Direct().Integer(std::string("select count(*) from ") + table), 0) << table;
}

TEST_F(RecordWritersTest, MissingTableIsCreatedBeforeStoring)
{
    // The generator is dropped too, so the writer must create both before it stores the record.
    Direct().Execute("drop table IntTag");
    Direct().Execute("drop generator Gen_IntTag_ID");
    CommonData::IntTag record;
    record.Value = 42;
    ASSERT_TRUE(db->AddIntTagList(kDevice, {record}));
    EXPECT_EQ(Rows("IntTag", "Val"), Strings{"42"});
    // The missing table is logged as a warning before it is created.
    EXPECT_TRUE(LogHas("(Предупреждение) - Таблица IntTag не существует\r\n"));
}

// The table is created at once, in a transaction of its own; the caller's
// transaction, older than the table, sees it only once it has ended.
TEST_F(RecordWritersTest, MissingTableInsideTheCallersTransactionServesTheNextTransaction)
{
    Direct().Execute("drop table Sys");
    Direct().Execute("drop generator Gen_Sys_ID");
    db->StartTransaction();
    ASSERT_TRUE(db->AddGPSDataList(kDevice, std::vector<CommonData::GPSData>(2)));
    // Sys is created in its own transaction, which the caller's older transaction cannot see, so
    // this call returns false.
    EXPECT_FALSE(db->AddSysDataList(kDevice, std::vector<CommonData::SysData>(3)));
    db->CommitTransaction();
    // The created table stays although the insert into it failed.
    EXPECT_TRUE(Direct().TableExists("SYS"));
    EXPECT_EQ(Direct().Integer("select count(*) from GPS"), 2) << "the rest of the transaction is kept";
    EXPECT_TRUE(db->AddSysDataList(kDevice, std::vector<CommonData::SysData>(3)));
    EXPECT_EQ(Direct().Integer("select count(*) from Sys"), 3);
}

TEST_F(RecordWritersTest, UnknownDeviceStoresNothing)
{
    std::vector<CommonData::SysData> records(2);
    // Device 8 does not exist, so the foreign key refuses the first record.
    EXPECT_FALSE(db->AddSysDataList(kDevice + 1, records));
    EXPECT_EQ(Direct().Integer("select count(*) from Sys"), 0);
    EXPECT_TRUE(LogHas("(Ошибка) - Невозможно добавление системных данных устройства: 8\r\n"));
    // The log record carries the server's message, which names the constraint.
    EXPECT_TRUE(LogHas("FK_SYS")) << "Firebird's reason follows";
}

// The third of five records breaks a check constraint.
class FailingThirdRecord : public RecordWritersTest {
protected:
    void SetUp() override
    {
        RecordWritersTest::SetUp();
        // The check refuses speed 666, which only the third record carries.
        Direct().Execute("alter table GPS add constraint NoSpeed666 check (Speed <> 666)");
        for (int i = 0; i < 5; ++i) {
            CommonData::GPSData record;
            record.Time = At(2024, 1, 1, 0, 0, i);
            // Records 0 to 4 get speeds 0, 1, 666, 3 and 4.
            record.Speed = i == 2 ? 666 : i;
            records.push_back(record);
        }
    }

    std::vector<CommonData::GPSData> records;
};

TEST_F(FailingThirdRecord, StoresNoneOfTheListOnItsOwn)
{
    // Outside a caller's transaction the writer's own transaction is undone, so the two records
    // stored before the failure are gone too.
    EXPECT_FALSE(db->AddGPSDataList(kDevice, records));
    EXPECT_EQ(Direct().Integer("select count(*) from GPS"), 0);
    EXPECT_TRUE(LogHas("(Ошибка) - Невозможно добавление GPS данных устройства: 7\r\n"));
}

TEST_F(FailingThirdRecord, LeavesTheFirstTwoInTheCallersTransaction)
{
    // Inside the caller's transaction the writer returns false but leaves its first two inserts,
    // and the commit stores speeds 0 and 1.
    db->StartTransaction();
    EXPECT_FALSE(db->AddGPSDataList(kDevice, records));
    db->CommitTransaction();
    EXPECT_EQ(Rows("GPS", "Speed"), (Strings{"0", "1"}));
}

}  // namespace
