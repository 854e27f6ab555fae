// Which records the archiver takes for rows stored before: only one the
// database provably holds. A record equal to the last ones stored is a record
// written anew unless a run of unknown outcome may have left them (the remote
// back-ends' tests show that case); what a restarted logger's older lap holds
// is a stored row only when that row equals it in every field, for the same
// device.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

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

// The rows of one kind of a device, read, taken off and written back.
bool ReadRows(Vaultra::IDatabase* db, int sn, std::vector<CommonData::GPSData>& rows)
{
    Collisions collisions;
    return db->GetGPSDataList(sn, rows, nullptr, nullptr, false, collisions);
}
bool ReadRows(Vaultra::IDatabase* db, int sn, std::vector<CommonData::SysData>& rows)
{
    Collisions collisions;
    return db->GetSysDataList(sn, rows, nullptr, nullptr, false, collisions);
}
bool ReadRows(Vaultra::IDatabase* db, int sn, std::vector<CommonData::DieselData>& rows)
{
    Collisions collisions;
    return db->GetDieselDataList(sn, 1, rows, nullptr, nullptr, false, collisions);
}
bool ReadRows(Vaultra::IDatabase* db, int sn, std::vector<CommonData::BitTag>& rows)
{
    Collisions collisions;
    return db->GetBitTagList(sn, -1, rows, nullptr, nullptr, false, collisions);
}
bool ReadRows(Vaultra::IDatabase* db, int sn, std::vector<CommonData::ByteTag>& rows)
{
    Collisions collisions;
    return db->GetByteTagList(sn, -1, rows, nullptr, nullptr, false, collisions);
}
bool ReadRows(Vaultra::IDatabase* db, int sn, std::vector<CommonData::IntTag>& rows)
{
    Collisions collisions;
    return db->GetIntTagList(sn, -1, rows, nullptr, nullptr, false, collisions);
}
bool ReadRows(Vaultra::IDatabase* db, int sn, std::vector<CommonData::FloatTag>& rows)
{
    Collisions collisions;
    return db->GetFloatTagList(sn, -1, rows, nullptr, nullptr, false, collisions);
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
// is that record.
struct Variation {
    std::string name;
    std::string table;
    Records record;
    // Changes the device's rows of the kind; false when they could not be.
    std::function<bool(StoredBefore& test, int sn, int other)> change;
    bool stillStored;
};

template <class Record>
Variation Vary(const std::string& table, const Records& record, const std::string& field,
               std::function<void(Record&)> change, bool toOtherDevice = false)
{
    const auto changeRows = [table, change, toOtherDevice](StoredBefore& test, int sn, int other) {
        std::vector<Record> rows;
        if (!ReadRows(test.db_, sn, rows) || rows.empty())
            return false;
        test.Direct().Execute("delete from " + table + " where Device = " + std::to_string(sn));
        for (Record& row : rows)
            change(row);
        return AddRows(test.db_, toOtherDevice ? other : sn, rows);
    };
    return {table + " " + field, table, record, changeRows, field == "unchanged"};
}

template <class Record>
using Fields = std::vector<std::pair<std::string, std::function<void(Record&)>>>;

template <class Record>
std::vector<Variation> EveryField(const std::string& table, const Records& record, const Fields<Record>& fields)
{
    std::vector<Variation> variations = {
        Vary<Record>(table, record, "unchanged", [](Record&) {}),
        Vary<Record>(
            table, record, "of another device", [](Record&) {}, true),
        Vary<Record>(table, record, "Time", [](Record& r) { r.Time.second = uint8_t(r.Time.second + 1); }),
    };
    for (const auto& field : fields)
        variations.push_back(Vary<Record>(table, record, field.first, field.second));
    return variations;
}

template <class Record>
Fields<Record> TagFields(std::function<void(Record&)> value)
{
    return {{"Number", [](Record& r) { r.Number += 1; }}, {"Value", value}};
}

std::vector<Variation> Variations()
{
    const uint32_t time = At(10, 0, 0);
    const int16_t thermocouples[5] = {2, 3, 4, 5, 6};
    std::vector<Variation> all;
    const auto add = [&all](const std::vector<Variation>& kind) { all.insert(all.end(), kind.begin(), kind.end()); };
    add(EveryField<CommonData::GPSData>("GPS", {Sim::GPSRecord(time, 55.5f, 37.5f, 40, 90)},
                                        {{"Speed", [](CommonData::GPSData& r) { r.Speed += 1; }},
                                         {"Direction", [](CommonData::GPSData& r) { r.Direction += 1; }},
                                         {"Longitude", [](CommonData::GPSData& r) { r.Longitude += 0.001f; }},
                                         {"Latitude", [](CommonData::GPSData& r) { r.Latitude += 0.001f; }}}));
    add(EveryField<CommonData::SysData>("Sys", {Sim::SystemRecord(time, 1, 2, 3, 4.5f)},
                                        {{"Type", [](CommonData::SysData& r) { r.Type += 1; }},
                                         {"cData", [](CommonData::SysData& r) { r.cData += 1; }},
                                         {"nData", [](CommonData::SysData& r) { r.nData += 1; }},
                                         {"fData", [](CommonData::SysData& r) { r.fData += 0.25f; }}}));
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
    add(EveryField<CommonData::DieselData>(
        "Diesel",
        {Sim::DieselHead(time, 1, 1, 100, 200), Sim::DieselPart1(time, 80, 4, 90, 20, 500, 1),
         Sim::DieselPart2(time, thermocouples)},
        diesel));
    add(EveryField<CommonData::BitTag>(
        "BitTag", {Sim::TagRecord(time, 0, 7, 1)},
        TagFields<CommonData::BitTag>([](CommonData::BitTag& r) { r.Value = !r.Value; })));
    add(EveryField<CommonData::ByteTag>("ByteTag", {Sim::TagRecord(time, 1, 8, 9)},
                                        TagFields<CommonData::ByteTag>([](CommonData::ByteTag& r) { r.Value += 1; })));
    add(EveryField<CommonData::IntTag>("IntTag", {Sim::TagRecord(time, 2, 9, 10)},
                                       TagFields<CommonData::IntTag>([](CommonData::IntTag& r) { r.Value += 1; })));
    add(EveryField<CommonData::FloatTag>(
        "FloatTag", {Sim::TagRecord(time, 3, 10, 11)},
        TagFields<CommonData::FloatTag>([](CommonData::FloatTag& r) { r.Value += 1.0f; })));
    return all;
}

TEST_F(StoredBefore, AnOlderLapRecordIsTheRowEqualInEveryFieldOfItsDevice)
{
    const std::vector<Variation> variations = Variations();
    const int other = kSN;
    Ints objects = {other};
    for (size_t i = 0; i < variations.size(); ++i)
        objects.push_back(kSN + 1 + int(i));
    UseTestDatabase(objects);
    for (size_t i = 0; i < variations.size(); ++i) {
        const Variation& v = variations[i];
        SCOPED_TRACE(v.name);
        const int sn = objects[i + 1];
        // Fillers of another kind, before and after the restart.
        const auto filler = [&v](int second) {
            return v.table == "IntTag" ? Sim::TagRecord(At(9, 0, second), 1, 1, 1)
                                       : Sim::TagRecord(At(9, 0, second), 2, 1, 1);
        };
        Sim::JournalRing& ring = AddRing(64, 2, sn);
        ring.Append(filler(0));
        for (const Sim::Bytes& slot : v.record)
            ring.Append(slot);
        ASSERT_TRUE(Archive(false, sn)) << ArchiverLog();
        ASSERT_EQ(Rows(v.table, sn), 1);
        ASSERT_TRUE(v.change(*this, sn, other)) << VaultraLog();
        ring.RestartJournal({false, true, false});
        ring.Append(filler(1));
        ASSERT_TRUE(Archive(false, sn)) << ArchiverLog();
        const int64_t rows = v.name.find("another device") != std::string::npos ? 0 : 1;
        EXPECT_EQ(Rows(v.table, sn), v.stillStored ? rows : rows + 1);
        Direct().Execute("delete from " + v.table + " where Device = " + std::to_string(other));
    }
}

}  // namespace
}  // namespace ArchiverTests
