#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/Cp1251.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/support/StoredPosition.h"

namespace {

using Counts = std::map<std::string, int64_t>;
using Strings = std::vector<std::string>;
using TestSupport::At;
using TestSupport::DirectConnection;
using TestSupport::Schema;

std::string Cp(const char* utf8)
{
    return Common::Utf8ToCp1251(utf8);
}

CommonData::DateTime Time(int hhmm)
{
    return At(2024, 3, 10, hhmm / 100, hhmm % 100, 0);
}

// Every column of a device's rows but the generated id, one text per row.
const std::map<std::string, std::string> kRowTexts = {
    {"GPS", "DateTime || ' ' || Speed || ' ' || Direction || ' ' || latitude || ' ' || longitude"},
    {"Sys", "DateTime || ' ' || Type || ' ' || cData || ' ' || nData || ' ' || fData"},
    {"Diesel",
     "DateTime || ' ' || Number || ' ' || State || ' ' || DRT || ' ' || FuelLevel || ' ' || WorkTime || ' ' || "
     "RefrigTemp || ' ' || OilPress || ' ' || OilTemp || ' ' || AirTemp || ' ' || Thermopair0 || ' ' || "
     "Thermopair5"},
    {"BitTag", "DateTime || ' ' || Number || ' ' || Val"},
    {"ByteTag", "DateTime || ' ' || Number || ' ' || Val"},
    {"IntTag", "DateTime || ' ' || Number || ' ' || Val"},
    {"FloatTag", "DateTime || ' ' || Number || ' ' || Val"},
    {"JournalParam", "FramePtr || ',' || RotationCount || ',' || SessionID"},
};

Counts RowCounts(DirectConnection& sql, int sn)
{
    Counts counts;
    for (const auto& table : kRowTexts)
        counts[table.first] =
            sql.Integer("select count(*) from " + table.first + " where Device = " + std::to_string(sn));
    return counts;
}

std::map<std::string, Strings> Contents(DirectConnection& sql, int sn)
{
    std::map<std::string, Strings> contents;
    for (const auto& table : kRowTexts) {
        Strings rows = sql.Strings("select " + table.second + " from " + table.first +
                                   " where Device = " + std::to_string(sn));
        std::sort(rows.begin(), rows.end());
        contents[table.first] = rows;
    }
    return contents;
}

// At each time one record of every table: Diesel engines 1 and 2, tag
// numbers 1 and 2. `value` tells records of one time apart.
void StoreRecords(Vaultra::IDatabase& db, int sn, const std::vector<int>& times, int value)
{
    for (int hhmm : times) {
        const CommonData::DateTime time = Time(hhmm);
        CommonData::GPSData gps;
        gps.Time = time;
        gps.Speed = value;
        gps.Direction = int8_t(-value);
        gps.Latitude = 55.75f;
        gps.Longitude = 37.5f + float(value);
        ASSERT_TRUE(db.AddGPSDataList(sn, {gps}));
        CommonData::SysData sys;
        sys.Time = time;
        sys.Type = 3;
        sys.nData = value;
        sys.fData = 0.25f;
        ASSERT_TRUE(db.AddSysDataList(sn, {sys}));
        std::vector<CommonData::DieselData> diesel(2);
        for (int engine = 0; engine < 2; ++engine) {
            diesel[size_t(engine)].Time = time;
            diesel[size_t(engine)].Number = uint8_t(engine + 1);
            diesel[size_t(engine)].DRT = value;
            diesel[size_t(engine)].FuelLevel = -5;
            diesel[size_t(engine)].Thermopairs[5] = int16_t(value * 10);
        }
        ASSERT_TRUE(db.AddDieselDataList(sn, diesel));
        std::vector<CommonData::BitTag> bits(2);
        std::vector<CommonData::ByteTag> bytes(2);
        std::vector<CommonData::IntTag> ints(2);
        std::vector<CommonData::FloatTag> reals(2);
        for (int number = 1; number <= 2; ++number) {
            const size_t i = size_t(number - 1);
            bits[i].Time = bytes[i].Time = ints[i].Time = reals[i].Time = time;
            bits[i].Number = bytes[i].Number = ints[i].Number = reals[i].Number = number;
            bits[i].Value = value % 2 != 0;
            bytes[i].Value = int8_t(value);
            ints[i].Value = value * 1000;
            reals[i].Value = float(value) / 4;
        }
        ASSERT_TRUE(db.AddBitTagList(sn, bits));
        ASSERT_TRUE(db.AddByteTagList(sn, bytes));
        ASSERT_TRUE(db.AddIntTagList(sn, ints));
        ASSERT_TRUE(db.AddFloatTagList(sn, reals));
    }
}

CommonData::Device MakeDevice(int sn, const std::string& group)
{
    CommonData::Device device;
    device.SN = sn;
    device.Name = Cp("Самосвал ") + std::to_string(sn);
    device.Notes = Cp("Карьер");
    device.COMPort = "COM2";
    device.BaudRate = 38400;
    device.ClearDevAfterRead = true;
    device.CardCode = 1000 + sn;
    device.Group = group;
    return device;
}

// The source is `db` (created at 1.6 unless a test builds another), the
// destination a second database of the kind the test asks for.
class ReplicationTest : public TestSupport::LocalDatabaseTest {
protected:
    void OpenDestination(Schema schema)
    {
        dest = CreateDatabaseAt(destPath, schema);
        ASSERT_NE(dest.Get(), nullptr);
        destSql = std::make_unique<DirectConnection>(destPath);
    }

    // Source device 7 in group "Самосвалы" with its read position.
    void MakeSourceDevice()
    {
        CommonData::DeviceGroup group;
        group.Name = trucks;
        group.Notes = Cp("Карьер №2");
        ASSERT_TRUE(db->AddGroup(group));
        ASSERT_TRUE(db->AddDevice(MakeDevice(kDevice, trucks)));
        db->SetFramePtr(kDevice, 100);
        db->SetRotationCount(kDevice, 2);
        db->SetSessionID(kDevice, 7);
    }

    // The destination holds, table by table, what the source holds, each
    // record once.
    void ExpectSameRecords(int sn)
    {
        EXPECT_EQ(RowCounts(*destSql, sn), RowCounts(Direct(), sn)) << "device " << sn;
        EXPECT_EQ(Contents(*destSql, sn), Contents(Direct(), sn)) << "device " << sn;
    }

    // A second run copies nothing.
    void ExpectSecondRunChangesNothing(const std::function<bool()>& replicate, const std::vector<int>& devices)
    {
        std::map<int, Counts> before;
        for (int sn : devices)
            before[sn] = RowCounts(*destSql, sn);
        const int64_t groups = destSql->Integer("select count(*) from ObjectGroup");
        EXPECT_TRUE(replicate()) << Log();
        for (int sn : devices)
            EXPECT_EQ(RowCounts(*destSql, sn), before[sn]) << "device " << sn;
        EXPECT_EQ(destSql->Integer("select count(*) from ObjectGroup"), groups);
    }

    bool ReplicateDevice(int sn = kDevice) { return db->ReplicateDevice(sn, dest); }

    static constexpr int kDevice = 7;
    const std::string trucks = Cp("Самосвалы");
    const std::string destPath = folder.File("dest.fdb");
    Common::InterfacePtr<Vaultra::IDatabase> dest;
    std::unique_ptr<DirectConnection> destSql;
};

class ReplicationIntoEachSchema : public ReplicationTest, public ::testing::WithParamInterface<Schema> {};

TEST_P(ReplicationIntoEachSchema, DeviceGoesOverWithItsGroupRecordsAndReadPositionOnce)
{
    CreateDatabase();
    MakeSourceDevice();
    StoreRecords(*db, kDevice, {1000, 1001, 1002}, 1);
    OpenDestination(GetParam());

    ASSERT_TRUE(ReplicateDevice()) << Log();
    ExpectSameRecords(kDevice);
    EXPECT_EQ(RowCounts(*destSql, kDevice)["Diesel"], 6);
    CommonData::Device copied;
    copied.SN = kDevice;
    ASSERT_TRUE(dest->GetDevice(copied));
    const CommonData::Device original = MakeDevice(kDevice, trucks);
    EXPECT_EQ(copied.Name, original.Name);
    EXPECT_EQ(copied.Notes, original.Notes);
    EXPECT_EQ(copied.COMPort, original.COMPort);
    EXPECT_EQ(copied.BaudRate, original.BaudRate);
    EXPECT_TRUE(copied.ClearDevAfterRead);
    EXPECT_EQ(copied.CardCode, original.CardCode);
    EXPECT_EQ(copied.Group, trucks);
    CommonData::DeviceGroup group;
    group.Name = trucks;
    ASSERT_TRUE(dest->GetGroup(group));
    EXPECT_EQ(group.Notes, Cp("Карьер №2"));
    EXPECT_EQ(TestSupport::StoredFramePtr(dest, kDevice), 100);
    EXPECT_EQ(TestSupport::StoredRotationCount(dest, kDevice), 2);
    EXPECT_EQ(TestSupport::StoredSessionID(dest, kDevice), 7);
    EXPECT_NE(Log().find("(Сообщение) - Репликация данных устройства: 7\r\n"), std::string::npos);

    ExpectSecondRunChangesNothing([this] { return ReplicateDevice(); }, {kDevice});
}

// Source: a database upgraded from 1.5 (devices 1 and 2 in group "Группа",
// a GPS record and the read position of device 1), device 3 with records in
// a group of its own, and device 4 whose group was removed.
TEST_P(ReplicationIntoEachSchema, WholeDatabaseGoesOverOnce)
{
    CreateDatabase(Schema::UpgradedFrom15);
    MakeSourceDevice();
    StoreRecords(*db, kDevice, {1000, 1001}, 1);
    CommonData::DeviceGroup temporary;
    temporary.Name = Cp("Временная");
    ASSERT_TRUE(db->AddGroup(temporary));
    ASSERT_TRUE(db->AddDevice(MakeDevice(4, temporary.Name)));
    StoreRecords(*db, 4, {900}, 4);
    ASSERT_TRUE(db->RemoveGroup(temporary.Name));
    OpenDestination(GetParam());

    Common::InterfacePtr<Vaultra::IDatabase> destination = dest;
    ASSERT_TRUE(db->Replicate(destination)) << Log();
    const std::vector<int> devices{1, 2, 4, kDevice};
    for (int sn : devices)
        ExpectSameRecords(sn);
    std::vector<CommonData::Device> listed;
    ASSERT_TRUE(dest->GetDeviceList(listed));
    EXPECT_EQ(listed.size(), devices.size());
    CommonData::Device groupless;
    groupless.SN = 4;
    ASSERT_TRUE(dest->GetDevice(groupless)) << "a device whose group is gone goes over without one";
    EXPECT_EQ(groupless.Group, "");
    EXPECT_EQ(groupless.Name, MakeDevice(4, "").Name);
    Strings groups = destSql->Strings("select Name from ObjectGroup");
    std::sort(groups.begin(), groups.end());
    EXPECT_EQ(groups, (Strings{Cp("Группа"), trucks})) << "no group for the device without one";
    EXPECT_NE(Log().find("(Сообщение) - Репликация базы данных\r\n"), std::string::npos);

    ExpectSecondRunChangesNothing([&] { return db->Replicate(destination); }, devices);
}

INSTANTIATE_TEST_SUITE_P(Destinations, ReplicationIntoEachSchema,
                         ::testing::Values(Schema::Created16, Schema::UpgradedFrom15), TestSupport::SchemaName);

TEST_F(ReplicationTest, DestinationHoldingPartGetsOnlyTheRest)
{
    CreateDatabase();
    MakeSourceDevice();
    StoreRecords(*db, kDevice, {1000, 1001}, 1);
    OpenDestination(Schema::Created16);
    ASSERT_TRUE(ReplicateDevice());

    // New records at the destination's latest time and after it.
    StoreRecords(*db, kDevice, {1001}, 2);
    StoreRecords(*db, kDevice, {1002, 1003}, 3);
    db->SetFramePtr(kDevice, 200);
    ASSERT_TRUE(ReplicateDevice()) << Log();
    ExpectSameRecords(kDevice);
    EXPECT_EQ(RowCounts(*destSql, kDevice)["GPS"], 5);
    EXPECT_EQ(TestSupport::StoredFramePtr(dest, kDevice), 200);

    ExpectSecondRunChangesNothing([this] { return ReplicateDevice(); }, {kDevice});
}

TEST_F(ReplicationTest, EachEngineIsCompletedFromItsOwnLatestTime)
{
    CreateDatabase();
    MakeSourceDevice();
    auto storeEngine = [this](int engine, int hhmm, int value) {
        CommonData::DieselData record;
        record.Time = Time(hhmm);
        record.Number = uint8_t(engine);
        record.DRT = value;
        ASSERT_TRUE(db->AddDieselDataList(kDevice, {record}));
    };
    storeEngine(1, 1000, 1);
    storeEngine(1, 1200, 1);
    storeEngine(2, 1000, 1);
    OpenDestination(Schema::Created16);
    ASSERT_TRUE(ReplicateDevice());

    // Engine 2 catches up to the table's latest time; engine 3 is new, and
    // older than anything the destination holds.
    storeEngine(2, 1100, 2);
    storeEngine(2, 1200, 2);
    storeEngine(3, 900, 3);
    ASSERT_TRUE(ReplicateDevice()) << Log();
    ExpectSameRecords(kDevice);
    EXPECT_EQ(destSql->Integer("select count(*) from Diesel where Number = 2"), 3);
    EXPECT_EQ(destSql->Integer("select count(*) from Diesel where Number = 3"), 1);

    // An engine that lags by years is found as well.
    CommonData::DieselData old;
    old.Time = At(2019, 6, 1, 8, 0, 0);
    old.Number = 4;
    ASSERT_TRUE(dest->AddDieselDataList(kDevice, {old}));
    ASSERT_TRUE(db->AddDieselDataList(kDevice, {old}));
    old.Time = At(2021, 6, 1, 8, 0, 0);
    ASSERT_TRUE(db->AddDieselDataList(kDevice, {old}));
    ASSERT_TRUE(ReplicateDevice()) << Log();
    ExpectSameRecords(kDevice);

    ExpectSecondRunChangesNothing([this] { return ReplicateDevice(); }, {kDevice});
}

TEST_F(ReplicationTest, SourceWithoutRecordsOfATableLeavesItAlone)
{
    CreateDatabase();
    MakeSourceDevice();
    CommonData::GPSData gps;
    gps.Time = Time(1000);
    ASSERT_TRUE(db->AddGPSDataList(kDevice, {gps}));
    OpenDestination(Schema::Created16);
    ASSERT_TRUE(ReplicateDevice()) << Log();
    Counts counts = RowCounts(*destSql, kDevice);
    EXPECT_EQ(counts["GPS"], 1);
    EXPECT_EQ(counts["Diesel"] + counts["Sys"] + counts["BitTag"] + counts["FloatTag"], 0);
}

TEST_F(ReplicationTest, MissingOrSameDestination)
{
    CreateDatabase();
    MakeSourceDevice();
    StoreRecords(*db, kDevice, {1000}, 1);
    Common::InterfacePtr<Vaultra::IDatabase> none;
    EXPECT_FALSE(db->ReplicateDevice(kDevice, none));
    EXPECT_FALSE(db->Replicate(none));

    const Counts before = RowCounts(Direct(), kDevice);
    Common::InterfacePtr<Vaultra::IDatabase> self(db.Get());
    EXPECT_TRUE(db->ReplicateDevice(kDevice, self));
    EXPECT_TRUE(db->Replicate(self));
    EXPECT_EQ(RowCounts(Direct(), kDevice), before) << "nothing written";
}

TEST_F(ReplicationTest, FailedStepFailsTheCallAndTheOtherStepsStillRun)
{
    CreateDatabase();
    MakeSourceDevice();
    StoreRecords(*db, kDevice, {1000, 1001}, 1);
    OpenDestination(Schema::Created16);
    destSql->Execute("create exception refused 'refused'");
    destSql->Execute("create trigger refuse_sys for Sys before insert as begin exception refused; end");

    EXPECT_FALSE(ReplicateDevice());
    Counts copied = RowCounts(*destSql, kDevice);
    Counts expected = RowCounts(Direct(), kDevice);
    EXPECT_EQ(copied["Sys"], 0);
    copied.erase("Sys");
    expected.erase("Sys");
    EXPECT_EQ(copied, expected) << "the tables after Sys and the read position are copied";
    EXPECT_EQ(TestSupport::StoredSessionID(dest, kDevice), 7);

    EXPECT_FALSE(db->ReplicateDevice(99, dest)) << "a device the source does not have";
    Common::InterfacePtr<Vaultra::IDatabase> destination = dest;
    EXPECT_FALSE(db->Replicate(destination));
}

}  // namespace
