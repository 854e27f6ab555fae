/*
 * Tests the per-table utilities of the local database: row counts, engine counts and numbers,
 * `ClearTable` with engine and time bounds, data-existence checks, time ranges, tables that were
 * dropped, and clearing inside a rolled-back transaction. `SetUp` creates a database and registers
 * devices 7 and 8. The helpers store Diesel, GPS or tag rows at hhmm times on one day. `Times`
 * reads them back over a direct SQL connection, so results can be compared with plain lists. Many
 * tests also search the log text for the message the call writes.
 */
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "tests/database/DatabaseTestSupport.h"
#include "tests/support/StoredPosition.h"

namespace {

using TestSupport::At;
using Strings = std::vector<std::string>;

// Both serials are registered in `SetUp`; rows stored for `kOther` show that every call stays
// within its device.
const int kDevice = 7;
const int kOther = 8;

// Splits hhmm into hour and minute; for example, 1030 becomes 10:30 and 959 becomes 9:59, both on
// 10 March 2024.
CommonData::DateTime Time(int hhmm)
{
    return At(2024, 3, 10, hhmm / 100, hhmm % 100, 0);
}

class TableUtilitiesTest : public TestSupport::LocalDatabaseTest {
protected:
    void SetUp() override
    {
        CreateDatabase();
        Direct().AddDevice(kDevice);
        Direct().AddDevice(kOther);
    }

    // The engine number is narrowed to `uint8_t`, so a filter of 65535 elsewhere can never match a
    // stored engine.
    void StoreDiesel(int sn, int engine, const std::vector<int>& times)
    {
        std::vector<CommonData::DieselData> records;
        for (int hhmm : times) {
            CommonData::DieselData record;
            record.Time = Time(hhmm);
            record.Number = uint8_t(engine);
            records.push_back(record);
        }
        // A fatal assertion inside a void helper returns only from the helper; the calling test
        // goes on.
        ASSERT_TRUE(db->AddDieselDataList(sn, records));
    }

    void StoreGps(int sn, const std::vector<int>& times)
    {
        std::vector<CommonData::GPSData> records;
        for (int hhmm : times) {
            CommonData::GPSData record;
            record.Time = Time(hhmm);
            records.push_back(record);
        }
        ASSERT_TRUE(db->AddGPSDataList(sn, records));
    }

    // Tags of numbers 1, 2 and 3.
    void StoreIntTags(int sn)
    {
        std::vector<CommonData::IntTag> records(3);
        for (int i = 0; i < 3; ++i)
            records[size_t(i)].Number = i + 1;
        ASSERT_TRUE(db->AddIntTagList(sn, records));
    }

    // Times of the device's rows of a table, as hhmm, in time order.
    std::vector<int> Times(const std::string& table, int sn = kDevice, const std::string& filter = "")
    {
        std::vector<int> times;
        // Hour*100+minute turns each `DateTime` back into the hhmm form the helpers take; `filter`
        // is appended after the device clause, so it must start with " and".
        Direct().Query("select extract(hour from DateTime) * 100 + extract(minute from DateTime) from " + table +
                           " where Device = " + std::to_string(sn) + filter + " order by DateTime",
                       [&](const Vaultra::Fb::Statement& row) {
                           int32_t value = 0;
                           row.GetInteger(1, value);
                           times.push_back(value);
                       });
        return times;
    }

    bool LogHas(const std::string& text) { return Log().find(text) != std::string::npos; }
};

TEST_F(TableUtilitiesTest, RowCountsFilterOnlyTheEngine)
{
    StoreDiesel(kDevice, 1, {1000, 1030});
    StoreDiesel(kDevice, 2, {1000});
    StoreIntTags(kDevice);
    StoreIntTags(kOther);

    // For Diesel the third argument filters by engine. For `IntTag` the 5 is ignored and all three
    // tags are counted.
    EXPECT_EQ(db->GetRowCount(tabDiesel, kDevice, 1), 2);
    EXPECT_EQ(db->GetRowCount(tabDiesel, kDevice, 2), 1);
    EXPECT_EQ(db->GetRowCount(tabDiesel, kDevice, 65535), 0) << "no engine has that number";
    EXPECT_EQ(db->GetRowCount(tabIntTag, kDevice, 5), 3) << "every tag number counts";
    EXPECT_EQ(db->GetRowCount(tabGPS, kDevice, 0), 0);
    // Log lines end in "\r\n", so each search also checks the line ending.
    EXPECT_TRUE(LogHas("(Сообщение) - Чтение чтение количества строк таблицы: Diesel, устройства: 7\r\n"));
    EXPECT_TRUE(LogHas("(Отладка) - Значение : 2\r\n"));
    EXPECT_TRUE(LogHas("(Отладка) - Значение : 3\r\n"));
}

TEST_F(TableUtilitiesTest, EnginesCountFromLowestToHighest)
{
    StoreDiesel(kDevice, 0, {1000});
    StoreDiesel(kDevice, 2, {1000, 1100});
    StoreDiesel(kOther, 4, {1000});
    // The count spans the lowest to the highest engine number: engines 0 and 2 give 2-0+1 = 3, and
    // engine 4 alone gives 1.
    EXPECT_EQ(db->GetDieselCount(kDevice), 3) << "engines 0 and 2, whatever engine 1 holds";
    EXPECT_EQ(db->GetDieselCount(kOther), 1);
    EXPECT_EQ(db->GetDieselCount(9), 0);
    EXPECT_TRUE(LogHas("(Сообщение) - Чтение количества дизелей устройства: 7\r\n"));

    // The list is filled with 9s beforehand to show that the call replaces its content; sorting
    // makes the check independent of the order returned.
    std::list<unsigned char> numbers{9, 9, 9};
    db->GetDieselNumbers(kDevice, numbers);
    numbers.sort();
    EXPECT_EQ(numbers, (std::list<unsigned char>{0, 2})) << "the earlier content is discarded";
    db->GetDieselNumbers(9, numbers);
    EXPECT_TRUE(numbers.empty());
}

TEST_F(TableUtilitiesTest, ClearTableDeletesOneEngineOrTheWholeTagTable)
{
    StoreDiesel(kDevice, 1, {1000});
    StoreDiesel(kDevice, 2, {1000, 1100});
    std::vector<CommonData::BitTag> tags(2);
    tags[1].Number = 3;
    ASSERT_TRUE(db->AddBitTagList(kDevice, tags));
    ASSERT_TRUE(db->AddBitTagList(kOther, tags));

    // `Number || ''` turns the engine number into text; only engine 1's row remains after engine 2
    // is cleared.
    ASSERT_TRUE(db->ClearTable(tabDiesel, kDevice, 2, 0, nullptr, nullptr));
    EXPECT_EQ(Direct().Strings("select Number || '' from Diesel"), Strings{"1"});
    ASSERT_TRUE(db->ClearTable(tabDiesel, kDevice, 65535, 0, nullptr, nullptr));
    EXPECT_EQ(Direct().Integer("select count(*) from Diesel"), 1) << "no engine has that number";

    // For a tag table the 7 does not act as an engine filter: all of device 7's bit tags go, and
    // device 8's two stay.
    ASSERT_TRUE(db->ClearTable(tabBitTag, kDevice, 7, 0, nullptr, nullptr));
    EXPECT_EQ(Direct().Integer("select count(*) from BitTag where Device = 7"), 0);
    EXPECT_EQ(Direct().Integer("select count(*) from BitTag where Device = 8"), 2);
    EXPECT_TRUE(LogHas("(Сообщение) - Удаление всех записей таблицы: BitTag, устройства: 7\r\n"));
}

TEST_F(TableUtilitiesTest, ClearTableBoundsAreInclusive)
{
    // Both bounds are inclusive: 10:00, 10:30 and 11:00 go, while 9:59 and 11:01 stay, and device
    // 8's 10:30 row is untouched.
    StoreGps(kDevice, {959, 1000, 1030, 1100, 1101});
    StoreGps(kOther, {1030});
    CommonData::DateTime begin = Time(1000);
    CommonData::DateTime end = Time(1100);
    ASSERT_TRUE(db->ClearTable(tabGPS, kDevice, 0, 0, &begin, &end));
    EXPECT_EQ(Times("GPS"), (std::vector<int>{959, 1101}));
    EXPECT_EQ(Times("GPS", kOther), std::vector<int>{1030});

    StoreGps(kDevice, {1200, 1300});
    CommonData::DateTime from = Time(1200);
    // With only a begin bound, every row from 12:00 on is removed.
    ASSERT_TRUE(db->ClearTable(tabGPS, kDevice, 0, 0, &from, nullptr));
    EXPECT_EQ(Times("GPS"), (std::vector<int>{959, 1101}));
    CommonData::DateTime upTo = Time(1000);
    // With only an end bound, every row up to 10:00 is removed, which takes 9:59.
    ASSERT_TRUE(db->ClearTable(tabGPS, kDevice, 0, 0, nullptr, &upTo));
    EXPECT_EQ(Times("GPS"), std::vector<int>{1101});

    StoreDiesel(kDevice, 1, {1000, 1100});
    StoreDiesel(kDevice, 2, {1000, 1100});
    CommonData::DateTime late = Time(1030);
    // Engine and begin bound combine: only engine 2's 11:00 row goes.
    ASSERT_TRUE(db->ClearTable(tabDiesel, kDevice, 2, 0, &late, nullptr));
    EXPECT_EQ(Times("Diesel", kDevice, " and Number = 1"), (std::vector<int>{1000, 1100}));
    EXPECT_EQ(Times("Diesel", kDevice, " and Number = 2"), std::vector<int>{1000});
}

TEST_F(TableUtilitiesTest, ClearTableCompletesTheCallersZeroDay)
{
    // Day 0 is passed in; `ClearTable` writes back through the pointer and sets the day to 1 of
    // the same month.
    CommonData::DateTime begin = At(2024, 3, 0, 9, 0, 0);
    ASSERT_TRUE(db->ClearTable(tabGPS, kDevice, 0, 0, &begin, nullptr));
    EXPECT_EQ(begin.day, 1);
    EXPECT_EQ(begin.month, 3);
}

TEST_F(TableUtilitiesTest, ClearTableTakesBookkeepingButNeverDevicesOrGroups)
{
    // The frame pointer lives in `JournalParam`, so clearing that table should reset it.
    db->SetFramePtr(kDevice, 100);
    CommonData::DateTime bound = Time(1000);
    // `JournalParam` has no time column, so a time bound makes the clear fail and leaves the
    // pointer at 100; without bounds it is reset to 0.
    EXPECT_FALSE(db->ClearTable(tabJournalParam, kDevice, 0, 0, &bound, nullptr)) << "JournalParam has no times";
    EXPECT_TRUE(LogHas("(Ошибка) - Невозможно удаление всех записей таблицы: JournalParam, устройства: 7\r\n"));
    EXPECT_EQ(TestSupport::StoredFramePtr(db, kDevice), 100);
    ASSERT_TRUE(db->ClearTable(tabJournalParam, kDevice, 0, 0, nullptr, nullptr));
    EXPECT_EQ(TestSupport::StoredFramePtr(db, kDevice), 0);

    // Devices, groups and the version table are refused, as is a value outside the enum, which
    // logs an unknown-table error.
    for (enTableType table : {tabDevice, tabObjectGroup, tabDBVersion})
        EXPECT_FALSE(db->ClearTable(table, kDevice, 0, 0, nullptr, nullptr)) << TableName(table);
    EXPECT_FALSE(db->ClearTable(static_cast<enTableType>(42), kDevice, 0, 0, nullptr, nullptr));
    EXPECT_TRUE(LogHas("(Ошибка) - Неизвестная таблица: 42\r\n"));
    // Both devices and version 1.6 survive every refused clear.
    EXPECT_EQ(Direct().Integer("select count(*) from Device"), 2);
    EXPECT_EQ(Direct().Strings("select HVersion || '.' || LVersion from DBVersion"), Strings{"1.6"});
}

TEST_F(TableUtilitiesTest, DataExistsPerEngine)
{
    StoreDiesel(kDevice, 1, {1000});
    StoreGps(kDevice, {1000});
    EXPECT_FALSE(db->TableDataExist(tabDiesel, kDevice, 3, 0));
    EXPECT_TRUE(db->TableDataExist(tabDiesel, kDevice, 1, 0));
    EXPECT_TRUE(db->TableDataExist(tabGPS, kDevice, 0, 0));
    EXPECT_FALSE(db->TableDataExist(tabGPS, kOther, 0, 0));
    // `SetSessionID` creates device 8's `JournalParam` row, so data exists there although it has
    // no GPS rows.
    db->SetSessionID(kOther, 1);
    EXPECT_TRUE(db->TableDataExist(tabJournalParam, kOther, 0, 0));
    EXPECT_TRUE(LogHas("(Сообщение) - Проверка наличия данных таблицы: GPS, устройства: 7\r\n"));
}

TEST_F(TableUtilitiesTest, TimeRangeOfTheDevicesRows)
{
    StoreGps(kDevice, {1200, 800, 1730});
    // Placeholder values show that the call overwrites both outputs.
    CommonData::DateTime begin = At(1, 2, 3, 4, 5, 6);
    CommonData::DateTime end = begin;
    ASSERT_TRUE(db->GetDataTimeRange(kDevice, tabGPS, &begin, &end));
    // The earliest and latest times are returned regardless of insertion order.
    EXPECT_EQ(begin, Time(800));
    EXPECT_EQ(end, Time(1730));

    // A non-zero millisecond shows that a failed lookup zeroes every field, not just date and
    // time.
    begin = end = At(1, 2, 3, 4, 5, 6);
    begin.msecond = 7;
    EXPECT_FALSE(db->GetDataTimeRange(kOther, tabGPS, &begin, &end));
    EXPECT_EQ(begin.year + begin.month + begin.day + begin.hour + begin.minute + begin.second + begin.msecond, 0);
    EXPECT_EQ(end, CommonData::DateTime());
    EXPECT_TRUE(db->GetDataTimeRange(kDevice, tabGPS, nullptr, nullptr)) << "null pointers are not written to";
    // The logged message names device 8 from the lookup that found no rows.
    EXPECT_TRUE(LogHas("(Сообщение) - Чтение даты начала и даты окончания данных таблицы: GPS, устройства: 8\r\n"));
}

TEST_F(TableUtilitiesTest, MissingTableIsReportedNotCreated)
{
    // With both tables dropped, the calls log a warning and return zero, false or an unchanged
    // list, and recreate nothing.
    Direct().Execute("drop table FloatTag");
    Direct().Execute("drop table Diesel");
    EXPECT_EQ(db->GetRowCount(tabFloatTag, kDevice, 0), 0);
    EXPECT_FALSE(db->TableDataExist(tabFloatTag, kDevice, 0, 0));
    EXPECT_FALSE(db->ClearTable(tabFloatTag, kDevice, 0, 0, nullptr, nullptr));
    EXPECT_EQ(db->GetDieselCount(kDevice), 0);
    std::list<unsigned char> numbers{1};
    db->GetDieselNumbers(kDevice, numbers);
    EXPECT_EQ(numbers, std::list<unsigned char>{1}) << "left untouched";
    EXPECT_TRUE(LogHas("(Предупреждение) - Таблица FloatTag не существует\r\n"));
    EXPECT_TRUE(LogHas("(Предупреждение) - Таблица Diesel не существует\r\n"));
    // Firebird stores unquoted names in upper case, hence the capitalised names.
    EXPECT_FALSE(Direct().TableExists("FLOATTAG"));
    EXPECT_FALSE(Direct().TableExists("DIESEL"));
}

TEST_F(TableUtilitiesTest, ClearingInsideARolledBackTransactionKeepsTheRows)
{
    StoreGps(kDevice, {1000, 1100});
    // Inside the transaction the count already sees 0 rows; the rollback brings both rows back.
    db->StartTransaction();
    ASSERT_TRUE(db->ClearTable(tabGPS, kDevice, 0, 0, nullptr, nullptr));
    EXPECT_EQ(db->GetRowCount(tabGPS, kDevice, 0), 0);
    db->RollbackTransaction();
    EXPECT_EQ(db->GetRowCount(tabGPS, kDevice, 0), 2);
}

}  // namespace
