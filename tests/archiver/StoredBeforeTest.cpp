// Which records the archiver takes for rows stored before: only one the
// database provably holds. A record equal to the last ones stored is a record
// written anew unless a run of unknown outcome may have left them (the remote
// back-ends' tests show that case); what a restarted logger's older lap holds
// is a stored row only when that row equals it in every field, for the same
// device.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/TimeWord.h"
#include "tests/archiver/ArchiverFixture.h"

namespace ArchiverTests {
namespace {

using Collisions = Vaultra::IDatabase::Collisions;
using Records = std::vector<Sim::Bytes>;

uint32_t At(int hour, int minute, int second)
{
    return Sim::TimeWord(2022, 3, 4, hour, minute, second);
}

Records Join(Records a, const Records& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class StoredBefore : public ArchiverTest {
public:
    // For the changes of the stored rows below.
    using ArchiverTest::db_;
    using ArchiverTest::Direct;

protected:
    int64_t Rows(const std::string& table, int sn)
    {
        return Direct().Integer("select count(*) from " + table + " where Device = " + std::to_string(sn));
    }
};

// A run stores `first`; the logger then writes `again`, each record of it
// equal in every field to one stored: the next run stores it.
struct WrittenAgain {
    const char* name;
    const char* table;
    Records first;
    Records again;
};

TEST_F(StoredBefore, RecordsEqualToStoredOnesAreWrittenAnew)
{
    Records parked;
    Records drive;
    for (int second = 0; second < 5; ++second) {
        parked.push_back(Sim::GPSRecord(At(10, 0, second), 55.5f, 37.5f, 0, 0));
        drive.push_back(Sim::GPSRecord(At(10, 0, 5 + second), 55.5f + 0.001f * float(second), 37.5f, 40, 90));
    }
    // A logger without a clock battery starts its clock at the same time at
    // each power-up.
    const uint32_t powerUp = Sim::TimeWord(2000, 1, 1, 0, 0, 0);
    const Records poweredUp = {Sim::SystemRecord(powerUp, 1, 0, 0, 0.0f), Sim::SystemRecord(powerUp, 2, 0, 0, 0.0f)};
    const Sim::Bytes fix = Sim::GPSRecord(At(10, 0, 0), 55.5f, 37.5f, 12, 30);
    const Records setAndCleared = {Sim::TagRecord(At(10, 0, 0), 0, 3, 1), Sim::TagRecord(At(10, 0, 0), 0, 3, 0)};
    const Sim::Bytes set = Sim::TagRecord(At(10, 0, 0), 0, 4, 1);
    const WrittenAgain cases[] = {
        {"parked fixes after the clock was set back, following a drive", "GPS", Join(parked, drive), parked},
        {"power on and self-test at each power-up", "Sys", poweredUp, poweredUp},
        {"a fix written by the timer and again by an event in the same second", "GPS", {fix}, {fix}},
        {"a bit tag going 1, 0, 1, 0 within one second", "BitTag", setAndCleared, setAndCleared},
        {"a bit tag at a time stored before, later rows stored (a clock set back)",
         "BitTag",
         {set, Sim::TagRecord(At(11, 0, 0), 0, 4, 0), Sim::TagRecord(At(12, 0, 0), 0, 4, 1)},
         {set}},
    };
    Ints objects;
    for (size_t i = 0; i < std::size(cases); ++i)
        objects.push_back(kSN + 1 + int(i));
    UseTestDatabase(objects);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const WrittenAgain& c = cases[i];
        SCOPED_TRACE(c.name);
        const int sn = objects[i];
        Sim::JournalRing& ring = AddRing(64, 4, sn);
        for (const Sim::Bytes& record : c.first)
            ring.Append(record);
        ASSERT_TRUE(Archive(false, sn)) << ArchiverLog();
        for (const Sim::Bytes& record : c.again)
            ring.Append(record);
        ASSERT_TRUE(Archive(false, sn)) << ArchiverLog();
        EXPECT_EQ(Rows(c.table, sn), int64_t(c.first.size() + c.again.size()));
    }
}

// The rows of one kind of a device at a time, read, taken off and written back.
bool ReadRows(Vaultra::IDatabase* db, int sn, const CommonData::DateTime& at, std::vector<CommonData::GPSData>& rows)
{
    Collisions collisions;
    return db->GetGPSDataList(sn, rows, &at, &at, false, collisions);
}
bool ReadRows(Vaultra::IDatabase* db, int sn, const CommonData::DateTime& at, std::vector<CommonData::SysData>& rows)
{
    Collisions collisions;
    return db->GetSysDataList(sn, rows, &at, &at, false, collisions);
}
bool ReadRows(Vaultra::IDatabase* db, int sn, const CommonData::DateTime& at, std::vector<CommonData::DieselData>& rows)
{
    Collisions collisions;
    return db->GetDieselDataList(sn, 1, rows, &at, &at, false, collisions);
}
bool ReadRows(Vaultra::IDatabase* db, int sn, const CommonData::DateTime& at, std::vector<CommonData::BitTag>& rows)
{
    Collisions collisions;
    return db->GetBitTagList(sn, -1, rows, &at, &at, false, collisions);
}
bool ReadRows(Vaultra::IDatabase* db, int sn, const CommonData::DateTime& at, std::vector<CommonData::ByteTag>& rows)
{
    Collisions collisions;
    return db->GetByteTagList(sn, -1, rows, &at, &at, false, collisions);
}
bool ReadRows(Vaultra::IDatabase* db, int sn, const CommonData::DateTime& at, std::vector<CommonData::IntTag>& rows)
{
    Collisions collisions;
    return db->GetIntTagList(sn, -1, rows, &at, &at, false, collisions);
}
bool ReadRows(Vaultra::IDatabase* db, int sn, const CommonData::DateTime& at, std::vector<CommonData::FloatTag>& rows)
{
    Collisions collisions;
    return db->GetFloatTagList(sn, -1, rows, &at, &at, false, collisions);
}
bool AddRows(Vaultra::IDatabase* db, int sn, const std::vector<CommonData::GPSData>& rows)
{
    return db->AddGPSDataList(sn, rows);
}
bool AddRows(Vaultra::IDatabase* db, int sn, const std::vector<CommonData::SysData>& rows)
{
    return db->AddSysDataList(sn, rows);
}
bool AddRows(Vaultra::IDatabase* db, int sn, const std::vector<CommonData::DieselData>& rows)
{
    return db->AddDieselDataList(sn, rows);
}
bool AddRows(Vaultra::IDatabase* db, int sn, const std::vector<CommonData::BitTag>& rows)
{
    return db->AddBitTagList(sn, rows);
}
bool AddRows(Vaultra::IDatabase* db, int sn, const std::vector<CommonData::ByteTag>& rows)
{
    return db->AddByteTagList(sn, rows);
}
bool AddRows(Vaultra::IDatabase* db, int sn, const std::vector<CommonData::IntTag>& rows)
{
    return db->AddIntTagList(sn, rows);
}
bool AddRows(Vaultra::IDatabase* db, int sn, const std::vector<CommonData::FloatTag>& rows)
{
    return db->AddFloatTagList(sn, rows);
}

// A record stored by a run; its row is then changed (or moved to another
// device), and the logger restarts keeping its ring: the record, now in the
// ring's older lap, is read again. It is stored again unless the row still
// is that record. The records lie ten seconds apart, one for each case, all
// on one ring.
struct Variation {
    std::string name;
    std::string table;
    Records record;
    uint32_t time;
    // Changes the device's rows of the kind at the record's time; false when
    // they could not be.
    std::function<bool(StoredBefore& test, int sn, int other)> change;
    bool stillStored;
};

std::string SqlTime(const CommonData::DateTime& t)
{
    char text[32];
    snprintf(text, sizeof text, "'%04d-%02d-%02d %02d:%02d:%02d'", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return text;
}

template <class Record>
using Fields = std::vector<std::pair<std::string, std::function<void(Record&)>>>;

// Each case's record at a time of its own.
class Cases {
public:
    template <class Record>
    void EveryField(const std::string& table, const std::function<Records(uint32_t time)>& record,
                    const Fields<Record>& fields)
    {
        Vary<Record>(table, record, "unchanged", [](Record&) {});
        Vary<Record>(
            table, record, "of another device", [](Record&) {}, true);
        Vary<Record>(table, record, "Time", [](Record& r) { r.Time.second = uint8_t(r.Time.second + 1); });
        for (const auto& field : fields)
            Vary<Record>(table, record, field.first, field.second);
    }
    const std::vector<Variation>& All() const { return all_; }

private:
    template <class Record>
    void Vary(const std::string& table, const std::function<Records(uint32_t)>& record, const std::string& field,
              std::function<void(Record&)> change, bool toOtherDevice = false)
    {
        const int n = int(all_.size()) * 10;
        const uint32_t time = At(10, n / 60, n % 60);
        const auto changeRows = [table, change, toOtherDevice, time](StoredBefore& test, int sn, int other) {
            const CommonData::DateTime at = CommonData::UnpackTimeWord(time);
            std::vector<Record> rows;
            if (!ReadRows(test.db_, sn, at, rows) || rows.empty())
                return false;
            test.Direct().Execute("delete from " + table + " where Device = " + std::to_string(sn) +
                                  " and DateTime = " + SqlTime(at));
            for (Record& row : rows)
                change(row);
            return AddRows(test.db_, toOtherDevice ? other : sn, rows);
        };
        all_.push_back({table + " " + field, table, record(time), time, changeRows, field == "unchanged"});
    }

    std::vector<Variation> all_;
};

template <class Record>
Fields<Record> TagFields(std::function<void(Record&)> value)
{
    return {{"Number", [](Record& r) { r.Number += 1; }}, {"Value", value}};
}

std::vector<Variation> Variations()
{
    const int16_t thermocouples[5] = {2, 3, 4, 5, 6};
    Cases cases;
    cases.EveryField<CommonData::GPSData>(
        "GPS", [](uint32_t time) { return Records{Sim::GPSRecord(time, 55.5f, 37.5f, 40, 90)}; },
        {{"Speed", [](CommonData::GPSData& r) { r.Speed += 1; }},
         {"Direction", [](CommonData::GPSData& r) { r.Direction += 1; }},
         {"Longitude", [](CommonData::GPSData& r) { r.Longitude += 0.001f; }},
         {"Latitude", [](CommonData::GPSData& r) { r.Latitude += 0.001f; }}});
    cases.EveryField<CommonData::SysData>("Sys",
                                          [](uint32_t time) { return Records{Sim::SystemRecord(time, 1, 2, 3, 4.5f)}; },
                                          {{"Type", [](CommonData::SysData& r) { r.Type += 1; }},
                                           {"cData", [](CommonData::SysData& r) { r.cData += 1; }},
                                           {"nData", [](CommonData::SysData& r) { r.nData += 1; }},
                                           {"fData", [](CommonData::SysData& r) { r.fData += 0.25f; }}});
    Fields<CommonData::DieselData> diesel = {
        {"Number", [](CommonData::DieselData& r) { r.Number += 1; }},
        {"State", [](CommonData::DieselData& r) { r.State += 1; }},
        {"DRT", [](CommonData::DieselData& r) { r.DRT += 1; }},
        {"WorkTime", [](CommonData::DieselData& r) { r.WorkTime += 1; }},
        {"RefrigTemp", [](CommonData::DieselData& r) { r.RefrigTemp += 1; }},
        {"OilPress", [](CommonData::DieselData& r) { r.OilPress += 1; }},
        {"OilTemp", [](CommonData::DieselData& r) { r.OilTemp += 1; }},
        {"AirTemp", [](CommonData::DieselData& r) { r.AirTemp += 1; }},
        {"FuelLevel", [](CommonData::DieselData& r) { r.FuelLevel += 1; }},
    };
    for (int i = 0; i < 6; ++i)
        diesel.push_back({"Thermopairs[" + std::to_string(i) + "]",
                          [i](CommonData::DieselData& r) { r.Thermopairs[i] = int16_t(r.Thermopairs[i] + 1); }});
    cases.EveryField<CommonData::DieselData>(
        "Diesel",
        [thermocouples](uint32_t time) {
            return Records{Sim::DieselHead(time, 1, 1, 100, 200), Sim::DieselPart1(time, 80, 4, 90, 20, 500, 1),
                           Sim::DieselPart2(time, thermocouples)};
        },
        diesel);
    cases.EveryField<CommonData::BitTag>(
        "BitTag", [](uint32_t time) { return Records{Sim::TagRecord(time, 0, 7, 1)}; },
        TagFields<CommonData::BitTag>([](CommonData::BitTag& r) { r.Value = !r.Value; }));
    cases.EveryField<CommonData::ByteTag>(
        "ByteTag", [](uint32_t time) { return Records{Sim::TagRecord(time, 1, 8, 9)}; },
        TagFields<CommonData::ByteTag>([](CommonData::ByteTag& r) { r.Value += 1; }));
    cases.EveryField<CommonData::IntTag>(
        "IntTag", [](uint32_t time) { return Records{Sim::TagRecord(time, 2, 9, 10)}; },
        TagFields<CommonData::IntTag>([](CommonData::IntTag& r) { r.Value += 1; }));
    cases.EveryField<CommonData::FloatTag>(
        "FloatTag", [](uint32_t time) { return Records{Sim::TagRecord(time, 3, 10, 11)}; },
        TagFields<CommonData::FloatTag>([](CommonData::FloatTag& r) { r.Value += 1.0f; }));
    return cases.All();
}

TEST_F(StoredBefore, AnOlderLapRecordIsTheRowEqualInEveryFieldOfItsDevice)
{
    const std::vector<Variation> variations = Variations();
    const int other = kSN + 1;
    UseTestDatabase({kSN, other});
    const auto rowsAt = [this](const Variation& v, int sn) {
        return Direct().Integer("select count(*) from " + v.table + " where Device = " + std::to_string(sn) +
                                " and DateTime = " + SqlTime(CommonData::UnpackTimeWord(v.time)));
    };
    // Fillers of a kind no case has, before and after the restart.
    Sim::JournalRing& ring = AddRing(64, 32);
    ring.Append(Sim::SystemRecord(At(9, 0, 0), 9, 0, 0, 0.0f));
    for (const Variation& v : variations) {
        for (const Sim::Bytes& slot : v.record)
            ring.Append(slot);
    }
    ASSERT_LT(ring.WritePosition(), ring.Capacity());
    ASSERT_TRUE(Archive()) << ArchiverLog();
    std::vector<int64_t> changed;
    for (const Variation& v : variations) {
        SCOPED_TRACE(v.name);
        ASSERT_EQ(rowsAt(v, kSN), 1);
        ASSERT_TRUE(v.change(*this, kSN, other)) << VaultraLog();
        changed.push_back(rowsAt(v, kSN));
    }
    ring.RestartJournal({false, true, false});
    ring.Append(Sim::SystemRecord(At(9, 0, 1), 9, 0, 0, 0.0f));
    ASSERT_TRUE(Archive()) << ArchiverLog();
    for (size_t i = 0; i < variations.size(); ++i) {
        const Variation& v = variations[i];
        EXPECT_EQ(rowsAt(v, kSN), v.stillStored ? changed[i] : changed[i] + 1) << v.name;
    }
}

}  // namespace
}  // namespace ArchiverTests
