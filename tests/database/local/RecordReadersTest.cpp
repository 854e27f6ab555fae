#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/database/DatabaseTestSupport.h"

namespace {

using TestSupport::At;
using Collisions = CommonData::CollisionIntervals;

const int kDevice = 7;

CommonData::DateTime Time(int hhmm)
{
    return At(2024, 3, 10, hhmm / 100, hhmm % 100, 0);
}

int Hhmm(const CommonData::DateTime& time)
{
    return time.hour * 100 + time.minute;
}

template <class Record>
std::vector<int> Times(const std::vector<Record>& records)
{
    std::vector<int> times;
    for (const Record& record : records)
        times.push_back(Hhmm(record.Time));
    return times;
}

class RecordReadersTest : public TestSupport::LocalDatabaseTest {
protected:
    void SetUp() override
    {
        CreateDatabase();
        Direct().AddDevice(kDevice);
        Direct().AddDevice(kDevice + 1);
    }

    // GPS records at the given times, in this storage order; speed = position.
    void StoreGps(const std::vector<int>& times, int sn = kDevice)
    {
        std::vector<CommonData::GPSData> records;
        for (int hhmm : times) {
            CommonData::GPSData record;
            record.Time = Time(hhmm);
            record.Speed = int(records.size());
            records.push_back(record);
        }
        ASSERT_TRUE(db->AddGPSDataList(sn, records));
    }

    std::vector<int> ReadGps(const CommonData::DateTime* begin, const CommonData::DateTime* end,
                             bool checkCollisions, Collisions& collisions)
    {
        std::vector<CommonData::GPSData> records;
        EXPECT_TRUE(db->GetGPSDataList(kDevice, records, begin, end, checkCollisions, collisions));
        return Times(records);
    }
};

TEST_F(RecordReadersTest, EveryKindReadsBackWhatWasStored)
{
    CommonData::GPSData gps;
    gps.Time = At(2024, 12, 31, 23, 59, 59);
    gps.Speed = -3;
    gps.Direction = int8_t(0xFF);
    gps.Latitude = 55.5f;
    gps.Longitude = 37.25f;
    ASSERT_TRUE(db->AddGPSDataList(kDevice, {gps}));
    CommonData::SysData sys;
    sys.Type = int8_t(0x80);
    sys.cData = -1;
    sys.nData = 123456;
    sys.fData = 0.5f;
    ASSERT_TRUE(db->AddSysDataList(kDevice, {sys}));
    CommonData::DieselData diesel;
    diesel.Number = 200;
    diesel.State = 0xFE;
    diesel.DRT = -9;
    diesel.WorkTime = 99999;
    diesel.RefrigTemp = -40;
    diesel.OilPress = 127;
    diesel.OilTemp = -128;
    diesel.AirTemp = 1;
    diesel.FuelLevel = -5;
    const int16_t pairs[6] = {-32768, 32767, -1, 0, 1, 1000};
    std::copy(pairs, pairs + 6, diesel.Thermopairs);
    ASSERT_TRUE(db->AddDieselDataList(kDevice, {diesel}));
    CommonData::BitTag bit;
    bit.Number = 1;
    bit.Value = true;
    ASSERT_TRUE(db->AddBitTagList(kDevice, {bit}));
    CommonData::ByteTag byte;
    byte.Number = 2;
    byte.Value = int8_t(0x80);
    ASSERT_TRUE(db->AddByteTagList(kDevice, {byte}));
    CommonData::IntTag integer;
    integer.Number = 3;
    integer.Value = -77;
    ASSERT_TRUE(db->AddIntTagList(kDevice, {integer}));
    CommonData::FloatTag real;
    real.Number = 4;
    real.Value = -2.75f;
    ASSERT_TRUE(db->AddFloatTagList(kDevice, {real}));

    Collisions collisions;
    std::vector<CommonData::GPSData> gpsRead;
    ASSERT_TRUE(db->GetGPSDataList(kDevice, gpsRead, nullptr, nullptr, true, collisions));
    ASSERT_EQ(gpsRead.size(), 1u);
    EXPECT_EQ(gpsRead[0].Time, gps.Time);
    EXPECT_EQ(gpsRead[0].Speed, -3);
    EXPECT_EQ(uint8_t(gpsRead[0].Direction), 0xFF);
    EXPECT_FLOAT_EQ(gpsRead[0].Latitude, 55.5f);
    EXPECT_FLOAT_EQ(gpsRead[0].Longitude, 37.25f);

    std::vector<CommonData::SysData> sysRead;
    ASSERT_TRUE(db->GetSysDataList(kDevice, sysRead, nullptr, nullptr, false, collisions));
    ASSERT_EQ(sysRead.size(), 1u);
    EXPECT_EQ(sysRead[0].Time, At(1, 1, 1)) << "a zero date is stored as 0001-01-01";
    EXPECT_EQ(uint8_t(sysRead[0].Type), 0x80);
    EXPECT_EQ(sysRead[0].cData, -1);
    EXPECT_EQ(sysRead[0].nData, 123456);
    EXPECT_FLOAT_EQ(sysRead[0].fData, 0.5f);

    std::vector<CommonData::DieselData> dieselRead;
    ASSERT_TRUE(db->GetDieselDataList(kDevice, 200, dieselRead, nullptr, nullptr, false, collisions));
    ASSERT_EQ(dieselRead.size(), 1u);
    const CommonData::DieselData& d = dieselRead[0];
    EXPECT_EQ(d.Number, 200);
    EXPECT_EQ(d.State, 0xFE);
    EXPECT_EQ(d.DRT, -9);
    EXPECT_EQ(d.WorkTime, 99999);
    EXPECT_EQ(d.FuelLevel, -5);
    EXPECT_EQ(d.RefrigTemp, -40);
    EXPECT_EQ(d.OilPress, 127);
    EXPECT_EQ(d.OilTemp, -128);
    EXPECT_EQ(d.AirTemp, 1);
    EXPECT_TRUE(std::equal(pairs, pairs + 6, d.Thermopairs));

    std::vector<CommonData::BitTag> bits;
    std::vector<CommonData::ByteTag> bytes;
    std::vector<CommonData::IntTag> ints;
    std::vector<CommonData::FloatTag> reals;
    ASSERT_TRUE(db->GetBitTagList(kDevice, 1, bits, nullptr, nullptr, false, collisions));
    ASSERT_TRUE(db->GetByteTagList(kDevice, 2, bytes, nullptr, nullptr, false, collisions));
    ASSERT_TRUE(db->GetIntTagList(kDevice, 3, ints, nullptr, nullptr, false, collisions));
    ASSERT_TRUE(db->GetFloatTagList(kDevice, 4, reals, nullptr, nullptr, false, collisions));
    ASSERT_EQ(bits.size() + bytes.size() + ints.size() + reals.size(), 4u);
    EXPECT_TRUE(bits[0].Value);
    EXPECT_EQ(bytes[0].Value, int8_t(0x80));
    EXPECT_EQ(ints[0].Value, -77);
    EXPECT_FLOAT_EQ(reals[0].Value, -2.75f);
    EXPECT_EQ(reals[0].Number, 4);
    EXPECT_TRUE(collisions.empty());
}

TEST_F(RecordReadersTest, ColumnsAreNarrowedToTheirFields)
{
    Direct().Execute("insert into GPS values(50, 7, '2024-01-01 10:00:00', 1, -1, 0, 0)");
    Direct().Execute("insert into GPS values(51, 7, '2024-01-01 10:00:01', 1, 300, 0, 0)");
    Direct().Execute("insert into BitTag values(50, 7, '2024-01-01 10:00:00', 0, 2)");
    Direct().Execute("insert into Diesel(id, Device, DateTime, Number, FuelLevel, WorkTime) "
                     "values(50, 7, '2024-01-01 10:00:00', 0, 70000, 3)");
    Collisions collisions;
    std::vector<CommonData::GPSData> gps;
    ASSERT_TRUE(db->GetGPSDataList(kDevice, gps, nullptr, nullptr, false, collisions));
    ASSERT_EQ(gps.size(), 2u);
    EXPECT_EQ(uint8_t(gps[0].Direction), 0xFF);
    EXPECT_EQ(uint8_t(gps[1].Direction), 300 & 0xFF);
    std::vector<CommonData::BitTag> bits;
    ASSERT_TRUE(db->GetBitTagList(kDevice, -1, bits, nullptr, nullptr, false, collisions));
    ASSERT_EQ(bits.size(), 1u);
    EXPECT_TRUE(bits[0].Value) << "any value but 0 is true";
    std::vector<CommonData::DieselData> diesel;
    ASSERT_TRUE(db->GetDieselDataList(kDevice, 0, diesel, nullptr, nullptr, false, collisions));
    ASSERT_EQ(diesel.size(), 1u);
    EXPECT_EQ(diesel[0].FuelLevel, int16_t(70000 & 0xFFFF));
    EXPECT_EQ(diesel[0].WorkTime, 3) << "the neighbouring column stays in its own field";
    EXPECT_EQ(diesel[0].DRT, 0) << "NULL reads as 0";
}

TEST_F(RecordReadersTest, CollisionCheckReadsInStorageOrderAndWithholdsRuns)
{
    StoreGps({1000, 1005, 1010, 900, 905, 1010, 1015});
    StoreGps({800}, kDevice + 1);
    Collisions collisions(1);  // an earlier entry, which stays first
    EXPECT_EQ(ReadGps(nullptr, nullptr, true, collisions), (std::vector<int>{1000, 1005, 1010, 1015}));
    ASSERT_EQ(collisions.size(), 2u);
    EXPECT_EQ(Hhmm(collisions.back().begin), 900);
    EXPECT_EQ(Hhmm(collisions.back().end), 1010);

    Collisions untouched;
    EXPECT_EQ(ReadGps(nullptr, nullptr, false, untouched),
              (std::vector<int>{900, 905, 1000, 1005, 1010, 1010, 1015}));
    EXPECT_TRUE(untouched.empty());
}

TEST_F(RecordReadersTest, BoundsAreInclusiveAndEitherMayBeOpen)
{
    StoreGps({800, 900, 1000, 1100});
    Collisions collisions;
    const auto nine = Time(900), ten = Time(1000);
    EXPECT_EQ(ReadGps(&nine, nullptr, false, collisions), (std::vector<int>{900, 1000, 1100}));
    EXPECT_EQ(ReadGps(nullptr, &ten, false, collisions), (std::vector<int>{800, 900, 1000}));
    EXPECT_EQ(ReadGps(&nine, &ten, false, collisions), (std::vector<int>{900, 1000}));
    EXPECT_EQ(ReadGps(&ten, &nine, false, collisions), std::vector<int>{}) << "begin after end";
    // A bound without a date stands for 0001-01-01 at its time of day.
    const auto undatedEnd = At(0, 0, 0, 23, 0, 0);
    const auto undatedBegin = At(0, 0, 0, 23, 0, 0);
    EXPECT_EQ(ReadGps(nullptr, &undatedEnd, false, collisions), std::vector<int>{});
    EXPECT_EQ(ReadGps(&undatedBegin, nullptr, false, collisions).size(), 4u);
    EXPECT_EQ(undatedEnd.day, 0) << "the caller's bound is not changed";
}

TEST_F(RecordReadersTest, TagAndEngineNumbersFilter)
{
    std::vector<CommonData::IntTag> tags(3);
    tags[1].Number = 1;
    tags[2].Number = 2;
    ASSERT_TRUE(db->AddIntTagList(kDevice, tags));
    std::vector<CommonData::DieselData> engines(2);
    engines[1].Number = 1;
    ASSERT_TRUE(db->AddDieselDataList(kDevice, engines));

    Collisions collisions;
    std::vector<CommonData::IntTag> read;
    ASSERT_TRUE(db->GetIntTagList(kDevice, -1, read, nullptr, nullptr, false, collisions));
    EXPECT_EQ(read.size(), 3u);
    ASSERT_TRUE(db->GetIntTagList(kDevice, 0, read, nullptr, nullptr, false, collisions));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].Number, 0);
    std::vector<CommonData::DieselData> diesel;
    ASSERT_TRUE(db->GetDieselDataList(kDevice, 0, diesel, nullptr, nullptr, false, collisions));
    ASSERT_EQ(diesel.size(), 1u);
    EXPECT_EQ(diesel[0].Number, 0);
    ASSERT_TRUE(db->GetDieselDataList(kDevice, 300, diesel, nullptr, nullptr, false, collisions));
    EXPECT_TRUE(diesel.empty());
}

TEST_F(RecordReadersTest, FailedReadsLeaveTheCallersListsAlone)
{
    StoreGps({1000});
    std::vector<CommonData::SysData> kept(2);
    Collisions collisions(1);
    Direct().Execute("drop table Sys");
    EXPECT_FALSE(db->GetSysDataList(kDevice, kept, nullptr, nullptr, true, collisions));
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_EQ(collisions.size(), 1u);
    EXPECT_FALSE(Direct().TableExists("SYS")) << "a reader creates no table";
    EXPECT_NE(Log().find("(Предупреждение) - Таблица Sys не существует"), std::string::npos);

    std::vector<CommonData::GPSData> replaced(5);
    ASSERT_TRUE(db->GetGPSDataList(kDevice, replaced, nullptr, nullptr, false, collisions));
    EXPECT_EQ(replaced.size(), 1u) << "a successful read replaces what the vector held";
    EXPECT_NE(Log().find("(Отладка) - Количество прочитанных элементов: 1\r\n"), std::string::npos);
}

TEST_F(RecordReadersTest, CurrentGpsRecordIsTheLatestByTime)
{
    CommonData::GPSData current;
    current.Speed = 9;
    ASSERT_TRUE(db->GetCurrentGPSData(kDevice, current));
    EXPECT_EQ(current.Speed, 0);
    EXPECT_EQ(current.Time, CommonData::DateTime()) << "a device without GPS records gets zeros";

    StoreGps({1100, 1300, 1200});
    ASSERT_TRUE(db->GetCurrentGPSData(kDevice, current));
    EXPECT_EQ(Hhmm(current.Time), 1300);
    EXPECT_EQ(current.Speed, 1);
}

class Receiver : public Vaultra::readgpsdata_callback {
public:
    explicit Receiver(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    void OnReadGPSData(CommonData::DateTime& time, CommonData::GPSData& record) override
    {
        log_.push_back(name_ + std::to_string(Hhmm(time)) + "/" + std::to_string(record.Speed));
        record.Speed = -1;  // its own copy
    }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

TEST_F(RecordReadersTest, SignalReaderDeliversToConnectedReceiversInOrder)
{
    StoreGps({1000, 900, 1100});
    std::vector<std::string> delivered;
    Collisions collisions;
    ASSERT_TRUE(db->GetGPSDataList(kDevice, nullptr, nullptr, true, collisions)) << "no receiver: read anyway";

    Receiver first(delivered, "a"), second(delivered, "b");
    db->ConnectReadCallback(&first);
    db->ConnectReadCallback(&second);
    {
        auto gone = std::make_unique<Receiver>(delivered, "x");
        db->ConnectReadCallback(gone.get());
    }
    collisions.clear();
    ASSERT_TRUE(db->GetGPSDataList(kDevice, nullptr, nullptr, true, collisions));
    EXPECT_EQ(delivered, (std::vector<std::string>{"a1000/0", "b1000/0", "a1100/2", "b1100/2"}));
    EXPECT_EQ(collisions.size(), 1u);

    delivered.clear();
    db->DisconnectReadCallback(&first);
    ASSERT_TRUE(db->GetGPSDataList(kDevice, nullptr, nullptr, false, collisions));
    EXPECT_EQ(delivered, (std::vector<std::string>{"b900/1", "b1000/0", "b1100/2"}));
}

}  // namespace
