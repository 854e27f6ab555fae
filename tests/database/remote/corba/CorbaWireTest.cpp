// Every field of every record kind on the wire, seen from the servant, which
// reads and writes the wire with conversions of its own: what it received is
// compared with literals, and what it sends back must read as the record that
// was written. A fault in the client's conversions cannot cancel itself out
// on the way there and back.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/database/remote/corba/CorbaFixture.h"

namespace CorbaTest {
namespace {

using CommonData::DateTime;
using TestSupport::At;
using Vaultra::IDatabase;

template <class Record>
struct WireCase {
    Record record;
    std::string received;  // the servant's line for it
};

class CorbaWire : public CorbaFixture {
protected:
    void SetUp() override
    {
        db = Shared();
        ASSERT_NE(nullptr, static_cast<IDatabase*>(db));
        db->RemoveDevice(sn);
        CommonData::Device device;
        device.SN = sn;
        ASSERT_TRUE(db->AddDevice(device));
    }

    void TearDown() override
    {
        if (db)
            db->RemoveDevice(sn);
        db = nullptr;
        CorbaFixture::TearDown();
    }

    // Writes the table's records as one list: the servant receives each as
    // its line says; read back, each equals the record written (`same`
    // compares them field by field).
    template <class Record>
    void ExpectTable(bool (IDatabase::*add)(int, const std::vector<Record>&),
                     const std::function<bool(std::vector<Record>&)>& read, const std::vector<WireCase<Record>>& table,
                     const std::function<void(const Record&, const Record&)>& same)
    {
        std::vector<Record> records;
        for (const auto& c : table)
            records.push_back(c.record);
        const size_t before = Calls().size();
        ASSERT_TRUE(((*db).*add)(sn, records));
        const auto calls = Calls();
        ASSERT_GE(calls.size(), before + 1 + table.size());
        for (size_t i = 0; i < table.size(); ++i)
            EXPECT_EQ("  " + table[i].received, calls[before + 1 + i]) << "record " << i;

        std::vector<Record> back;
        ASSERT_TRUE(read(back));
        ASSERT_EQ(table.size(), back.size());
        for (size_t i = 0; i < table.size(); ++i) {
            SCOPED_TRACE("record " + std::to_string(i) + " read back");
            same(table[i].record, back[i]);
        }
    }

    bool ReadAll(std::vector<CommonData::GPSData>& back)
    {
        return db->GetGPSDataList(sn, back, nullptr, nullptr, false, collisions);
    }

    const int sn = 36;
    Common::InterfacePtr<IDatabase> db;
    IDatabase::Collisions collisions;
};

// Second s of 2024-01-02 03:04, with a millisecond that never travels.
DateTime Second(int s)
{
    DateTime time = At(2024, 1, 2, 3, 4, s);
    time.msecond = 250;
    return time;
}

CommonData::GPSData Gps(int second, int speed, int direction, float latitude, float longitude)
{
    CommonData::GPSData record;
    record.Time = Second(second);
    record.Speed = speed;
    record.Direction = static_cast<int8_t>(direction);
    record.Latitude = latitude;
    record.Longitude = longitude;
    return record;
}

TEST_F(CorbaWire, GPSRecords)
{
    ExpectTable<CommonData::GPSData>(
        &IDatabase::AddGPSDataList, [&](auto& back) { return ReadAll(back); },
        {
            {Gps(5, 88, 200, -33.5f, 151.25f),
             "GPSData Time=(3, 4, 5, 0, 2, 1, 2024) latitude=-33.5 "
             "longitude=151.25 Point=(0, 0) Speed=88 Direction=-56"},
            {Gps(6, 0, 127, 55.75f, 37.625f),
             "GPSData Time=(3, 4, 6, 0, 2, 1, 2024) latitude=55.75 "
             "longitude=37.625 Point=(0, 0) Speed=0 Direction=127"},
            {Gps(7, -1, 0, 0.1f, -179.5f),
             "GPSData Time=(3, 4, 7, 0, 2, 1, 2024) latitude=0.100000001 "
             "longitude=-179.5 Point=(0, 0) Speed=-1 Direction=0"},
        },
        [](const CommonData::GPSData& sent, const CommonData::GPSData& back) {
            EXPECT_EQ(sent.Time, back.Time);
            EXPECT_EQ(0, back.Time.msecond);
            EXPECT_EQ(sent.Speed, back.Speed);
            EXPECT_EQ(sent.Direction, back.Direction);
            EXPECT_EQ(sent.Latitude, back.Latitude);
            EXPECT_EQ(sent.Longitude, back.Longitude);
        });
}

CommonData::SysData Sys(int second, int type, int cData, int nData, float fData)
{
    CommonData::SysData record;
    record.Time = Second(second);
    record.Type = static_cast<int8_t>(type);
    record.cData = static_cast<int8_t>(cData);
    record.nData = nData;
    record.fData = fData;
    return record;
}

TEST_F(CorbaWire, SystemRecords)
{
    ExpectTable<CommonData::SysData>(
        &IDatabase::AddSysDataList,
        [&](auto& back) { return db->GetSysDataList(sn, back, nullptr, nullptr, false, collisions); },
        {
            {Sys(5, 250, 128, -7, 2.5f), "SysData Time=(3, 4, 5, 0, 2, 1, 2024) Type=250 cData=128 nData=-7 fData=2.5"},
            {Sys(6, 3, 17, 2147483647, -0.125f),
             "SysData Time=(3, 4, 6, 0, 2, 1, 2024) Type=3 cData=17 nData=2147483647 fData=-0.125"},
        },
        [](const CommonData::SysData& sent, const CommonData::SysData& back) {
            EXPECT_EQ(sent.Time, back.Time);
            EXPECT_EQ(sent.Type, back.Type);
            EXPECT_EQ(sent.cData, back.cData);
            EXPECT_EQ(sent.nData, back.nData);
            EXPECT_EQ(sent.fData, back.fData);
        });
}

TEST_F(CorbaWire, DieselRecords)
{
    CommonData::DieselData first;
    first.Time = Second(5);
    first.Number = 2;
    first.State = 3;
    first.DRT = 123456;
    first.WorkTime = 654321;
    first.RefrigTemp = static_cast<int8_t>(200);
    first.OilPress = 11;
    first.OilTemp = 12;
    first.AirTemp = static_cast<int8_t>(-13);
    first.FuelLevel = -5;
    const int16_t thermopairs[6] = {700, -300, 1, 2, 3, 32767};
    std::copy(thermopairs, thermopairs + 6, first.Thermopairs);
    CommonData::DieselData second;
    second.Time = Second(6);
    second.Number = 2;
    second.FuelLevel = 32767;
    ExpectTable<CommonData::DieselData>(
        &IDatabase::AddDieselDataList,
        [&](auto& back) { return db->GetDieselDataList(sn, 2, back, nullptr, nullptr, false, collisions); },
        {
            {first,
             "DieselData Time=(3, 4, 5, 0, 2, 1, 2024) Number=2 State=3 DRT=123456 FuelLevel=-5 "
             "WorkTime=654321 RefrigTemp=200 OilPress=11 OilTemp=12 AirTemp=243 "
             "Thermopairs=(700, -300, 1, 2, 3, 32767)"},
            {second,
             "DieselData Time=(3, 4, 6, 0, 2, 1, 2024) Number=2 State=0 DRT=0 FuelLevel=32767 "
             "WorkTime=0 RefrigTemp=0 OilPress=0 OilTemp=0 AirTemp=0 Thermopairs=(0, 0, 0, 0, 0, 0)"},
        },
        [](const CommonData::DieselData& sent, const CommonData::DieselData& back) {
            EXPECT_EQ(sent.Time, back.Time);
            EXPECT_EQ(sent.Number, back.Number);
            EXPECT_EQ(sent.State, back.State);
            EXPECT_EQ(sent.DRT, back.DRT);
            EXPECT_EQ(sent.WorkTime, back.WorkTime);
            EXPECT_EQ(sent.RefrigTemp, back.RefrigTemp);
            EXPECT_EQ(sent.OilPress, back.OilPress);
            EXPECT_EQ(sent.OilTemp, back.OilTemp);
            EXPECT_EQ(sent.AirTemp, back.AirTemp);
            EXPECT_EQ(sent.FuelLevel, back.FuelLevel);
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(sent.Thermopairs[i], back.Thermopairs[i]) << "thermocouple " << i;
        });
}

template <class Tag, class Value>
Tag MakeTag(int second, int number, Value value)
{
    Tag tag;
    tag.Time = Second(second);
    tag.Number = number;
    tag.Value = static_cast<decltype(tag.Value)>(value);
    return tag;
}

template <class Tag>
void SameTag(const Tag& sent, const Tag& back)
{
    EXPECT_EQ(sent.Time, back.Time);
    EXPECT_EQ(sent.Number, back.Number);
    EXPECT_EQ(sent.Value, back.Value);
}

TEST_F(CorbaWire, TagRecords)
{
    const auto readAll = [&](auto getter) {
        return
            [this, getter](auto& back) { return ((*db).*getter)(sn, -1, back, nullptr, nullptr, false, collisions); };
    };
    ExpectTable<CommonData::BitTag>(
        &IDatabase::AddBitTagList, readAll(&IDatabase::GetBitTagList),
        {
            {MakeTag<CommonData::BitTag>(5, 3, true), "BitTag Time=(3, 4, 5, 0, 2, 1, 2024) Number=3 Value=1"},
            {MakeTag<CommonData::BitTag>(6, 4, false), "BitTag Time=(3, 4, 6, 0, 2, 1, 2024) Number=4 Value=0"},
        },
        SameTag<CommonData::BitTag>);
    ExpectTable<CommonData::ByteTag>(
        &IDatabase::AddByteTagList, readAll(&IDatabase::GetByteTagList),
        {
            {MakeTag<CommonData::ByteTag>(5, 5, 255), "ByteTag Time=(3, 4, 5, 0, 2, 1, 2024) Number=5 Value=255"},
            {MakeTag<CommonData::ByteTag>(6, 6, 7), "ByteTag Time=(3, 4, 6, 0, 2, 1, 2024) Number=6 Value=7"},
        },
        SameTag<CommonData::ByteTag>);
    ExpectTable<CommonData::IntTag>(
        &IDatabase::AddIntTagList, readAll(&IDatabase::GetIntTagList),
        {
            {MakeTag<CommonData::IntTag>(5, 7, -2147483647 - 1),
             "IntTag Time=(3, 4, 5, 0, 2, 1, 2024) Number=7 Value=-2147483648"},
            {MakeTag<CommonData::IntTag>(6, 8, 42), "IntTag Time=(3, 4, 6, 0, 2, 1, 2024) Number=8 Value=42"},
        },
        SameTag<CommonData::IntTag>);
    ExpectTable<CommonData::FloatTag>(&IDatabase::AddFloatTagList, readAll(&IDatabase::GetFloatTagList),
                                      {
                                          {MakeTag<CommonData::FloatTag>(5, 9, -0.125f),
                                           "FloatTag Time=(3, 4, 5, 0, 2, 1, 2024) Number=9 Value=-0.125"},
                                          {MakeTag<CommonData::FloatTag>(6, 10, 1e30f),
                                           "FloatTag Time=(3, 4, 6, 0, 2, 1, 2024) Number=10 Value=1.00000002e+30"},
                                      },
                                      SameTag<CommonData::FloatTag>);
}

TEST_F(CorbaWire, Devices)
{
    struct Case {
        CommonData::Device device;
        std::string received;
    };
    CommonData::Device named;
    named.SN = sn + 1000;
    named.Name = "\xD2\xF0\xE0\xEA\xF2\xEE\xF0";  // "Трактор"
    named.Notes = "\xB9 5";                       // "№ 5"
    named.COMPort = "COM12";
    named.BaudRate = 115200;
    CommonData::Device bare;
    bare.SN = sn + 1001;
    const std::vector<Case> table = {
        {named, "Device SN=1036 Name=\"Трактор\" Notes=\"№ 5\" COMport=\"COM12\" BaudRate=115200"},
        {bare, "Device SN=1037 Name=\"\" Notes=\"\" COMport=\"\" BaudRate=0"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.received);
        db->RemoveDevice(c.device.SN);
        const size_t before = Calls().size();
        ASSERT_TRUE(db->AddDevice(c.device));
        const auto calls = Calls();
        ASSERT_GE(calls.size(), before + 2);
        EXPECT_EQ("  " + c.received, calls[before + 1]);

        std::vector<CommonData::Device> devices;
        ASSERT_TRUE(db->GetDeviceList(devices));
        auto back = std::find_if(devices.begin(), devices.end(), [&](auto& d) { return d.SN == c.device.SN; });
        ASSERT_NE(devices.end(), back);
        EXPECT_EQ(c.device.Name, back->Name);
        EXPECT_EQ(c.device.Notes, back->Notes);
        EXPECT_EQ(c.device.COMPort, back->COMPort);
        EXPECT_EQ(c.device.BaudRate, back->BaudRate);
        db->RemoveDevice(c.device.SN);
    }
}

}  // namespace
}  // namespace CorbaTest
