// The whole road: the CORBA back-end, the naming service, the test servant and
// the local back-end on a real Firebird database.

#include <algorithm>
#include <atomic>
#include <thread>

#include "tests/database/remote/corba/CorbaFixture.h"
#include "tests/database/remote/TransactionWait.h"
#include "tests/support/BlockedThread.h"
#include "tests/support/StoredPosition.h"

namespace CorbaTest {
namespace {

using CommonData::DateTime;
using TestSupport::At;
using Vaultra::IDatabase;

using CorbaEndToEnd = CorbaFixture;

// Whole-line match against the servant's call log, not a substring search.
bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The notes hold bytes above 0x7F, so a round trip shows whether such single-byte text comes back
// unchanged.
CommonData::Device Device(int sn, const char* name)
{
    CommonData::Device device;
    device.SN = sn;
    device.Name = name;
    device.Notes = "\xEF\xF0\xE8\xEC";  // "прим"
    device.COMPort = "COM2";
    device.BaudRate = 9600;
    return device;
}

// An instance for `servers`, holding device `sn` anew; null when the
// service could not be reached or took no device.
Common::InterfacePtr<IDatabase> WithDevice(OwnServers& servers, int sn, const char* name)
{
    Common::InterfacePtr<IDatabase> db(Vaultra::DatabaseFactory::CreateCORBAInstance("127.0.0.1", servers.naming.Port()));
    if (!db)
        return db;
    // Removed first so the device is added anew even if an earlier run left it. The removal's
    // result is ignored because the device may not exist.
    db->RemoveDevice(sn);
    if (!db->AddDevice(Device(sn, name)))
        return nullptr;
    return db;
}

TEST_F(CorbaEndToEnd, ListReadsSendTheFilterWithBothBoundsFilled)
{
    auto db = Shared();
    ASSERT_NE(nullptr, static_cast<IDatabase*>(db));
    std::vector<CommonData::GPSData> records;
    IDatabase::Collisions collisions;
    const DateTime end = At(2024, 3, 15, 10, 20, 30);
    EXPECT_TRUE(db->GetGPSDataList(5, records, nullptr, &end, false, collisions));
    // Only the end bound was given, yet the request carries useFilter=1 with the begin filled as 1
    // January 2000 at 00:00:00. The end At(2024,3,15,10,20,30) shows the field order: hour,
    // minute, second, a zero, day, month, year.
    EXPECT_TRUE(Contains(Calls(), "GetGPSDataList SN=5 number=0 checkCollisions=0 useFilter=1 "
                                  "beginDt=(0, 0, 0, 0, 1, 1, 2000) endDt=(10, 20, 30, 0, 15, 3, 2024)"));
}

TEST_F(CorbaEndToEnd, GetDeviceTakesTheAskedDeviceFromTheList)
{
    auto db = Shared();
    ASSERT_NE(nullptr, static_cast<IDatabase*>(db));
    db->RemoveDevice(6);
    ASSERT_TRUE(db->AddDevice(Device(6, "six")));
    db->RemoveDevice(7);
    ASSERT_TRUE(db->AddDevice(Device(7, "\xD2\xF0\xE0\xEA\xF2\xEE\xF0")));
    // Later calls are searched from this index, so only a GetDeviceList sent on behalf of
    // GetDevice counts.
    const size_t before = Calls().size();

    CommonData::Device device;
    device.SN = 7;
    // A non-zero card code set beforehand must survive the call.
    device.CardCode = 9;
    ASSERT_TRUE(db->GetDevice(device));
    EXPECT_EQ(7, device.SN);
    EXPECT_EQ("\xD2\xF0\xE0\xEA\xF2\xEE\xF0", device.Name);
    EXPECT_EQ("\xEF\xF0\xE8\xEC", device.Notes);
    EXPECT_EQ(9600, device.BaudRate);
    EXPECT_EQ(9, device.CardCode) << "the wire carries no card code";
    auto calls = Calls();
    EXPECT_TRUE(std::find(calls.begin() + static_cast<long>(before), calls.end(), "GetDeviceList") != calls.end());

    CommonData::Device missing;
    missing.SN = 4711;
    missing.Name = "kept";
    // An unknown SN fails and leaves the caller's record untouched, name included.
    EXPECT_FALSE(db->GetDevice(missing));
    EXPECT_EQ("kept", missing.Name);

    std::vector<CommonData::Device> devices;
    ASSERT_TRUE(db->GetDeviceList(devices));
    // Fields the list does not carry come back at their defaults: false, 0 and an empty group.
    for (const auto& listed : devices) {
        EXPECT_FALSE(listed.ClearDevAfterRead);
        EXPECT_EQ(0, listed.CardCode);
        EXPECT_EQ("", listed.Group);
    }
}

TEST_F(CorbaEndToEnd, RecordsOfEveryKindCrossBothWays)
{
    auto db = Shared();
    ASSERT_NE(nullptr, static_cast<IDatabase*>(db));
    const int sn = 31;
    db->RemoveDevice(sn);
    ASSERT_TRUE(db->AddDevice(Device(sn, "records")));
    IDatabase::Collisions collisions;

    CommonData::GPSData gps;
    gps.Time = At(2024, 1, 2, 3, 4, 5);
    gps.Speed = 88;
    // Values above 127 in int8_t fields test that the byte crosses unchanged. For example, 200 is
    // stored as -56 and must read back as 200 once cast to uint8_t. The same holds for 250 and 128
    // below.
    gps.Direction = static_cast<int8_t>(200);
    gps.Latitude = -33.5f;
    gps.Longitude = 151.25f;
    ASSERT_TRUE(db->AddGPSDataList(sn, {gps}));
    std::vector<CommonData::GPSData> gpsBack;
    ASSERT_TRUE(db->GetGPSDataList(sn, gpsBack, nullptr, nullptr, false, collisions));
    ASSERT_EQ(1u, gpsBack.size());
    EXPECT_EQ(gps.Time, gpsBack[0].Time);
    EXPECT_EQ(200, static_cast<uint8_t>(gpsBack[0].Direction));
    EXPECT_EQ(-33.5f, gpsBack[0].Latitude);
    EXPECT_EQ(151.25f, gpsBack[0].Longitude);

    CommonData::SysData sys;
    sys.Time = At(2024, 1, 2, 3, 4, 6);
    sys.Type = static_cast<int8_t>(250);
    sys.cData = static_cast<int8_t>(128);
    sys.nData = -7;
    sys.fData = 2.5f;
    ASSERT_TRUE(db->AddSysDataList(sn, {sys}));
    std::vector<CommonData::SysData> sysBack;
    ASSERT_TRUE(db->GetSysDataList(sn, sysBack, nullptr, nullptr, false, collisions));
    ASSERT_EQ(1u, sysBack.size());
    EXPECT_EQ(250, static_cast<uint8_t>(sysBack[0].Type));
    EXPECT_EQ(128, static_cast<uint8_t>(sysBack[0].cData));
    EXPECT_EQ(-7, sysBack[0].nData);

    std::vector<CommonData::DieselData> diesel(2);
    diesel[0].Time = At(2024, 1, 2, 3, 4, 7);
    diesel[0].Number = 2;
    diesel[0].RefrigTemp = static_cast<int8_t>(200);
    diesel[0].FuelLevel = -5;
    diesel[0].Thermopairs[5] = -300;
    // Same record, numbered 5. Reading number 2 must return just one record, while
    // GetDieselNumbers lists both numbers in order.
    diesel[1] = diesel[0];
    diesel[1].Number = 5;
    ASSERT_TRUE(db->AddDieselDataList(sn, diesel));
    std::vector<CommonData::DieselData> dieselBack;
    ASSERT_TRUE(db->GetDieselDataList(sn, 2, dieselBack, nullptr, nullptr, false, collisions));
    ASSERT_EQ(1u, dieselBack.size());
    EXPECT_EQ(200, static_cast<uint8_t>(dieselBack[0].RefrigTemp));
    EXPECT_EQ(-5, dieselBack[0].FuelLevel);
    EXPECT_EQ(-300, dieselBack[0].Thermopairs[5]);
    std::list<unsigned char> numbers;
    db->GetDieselNumbers(sn, numbers);
    EXPECT_EQ((std::list<unsigned char>{2, 5}), numbers);

    CommonData::BitTag bit;
    bit.Time = At(2024, 1, 2, 3, 4, 8);
    bit.Number = 3;
    bit.Value = true;
    CommonData::ByteTag byte;
    byte.Time = bit.Time;
    byte.Number = 4;
    byte.Value = static_cast<int8_t>(255);
    CommonData::IntTag integer;
    integer.Time = bit.Time;
    integer.Number = 5;
    // The int minimum, written this way because the literal 2147483648 does not fit an int.
    integer.Value = -2147483647 - 1;
    CommonData::FloatTag real;
    real.Time = bit.Time;
    real.Number = 6;
    real.Value = -0.125f;
    ASSERT_TRUE(db->AddBitTagList(sn, {bit}));
    ASSERT_TRUE(db->AddByteTagList(sn, {byte}));
    ASSERT_TRUE(db->AddIntTagList(sn, {integer}));
    ASSERT_TRUE(db->AddFloatTagList(sn, {real}));
    // Writing an empty list must also succeed, and it must add nothing, as the size checks below
    // show.
    ASSERT_TRUE(db->AddIntTagList(sn, {}));
    std::vector<CommonData::BitTag> bits;
    std::vector<CommonData::ByteTag> bytes;
    std::vector<CommonData::IntTag> integers;
    std::vector<CommonData::FloatTag> reals;
    ASSERT_TRUE(db->GetBitTagList(sn, -1, bits, nullptr, nullptr, false, collisions));
    ASSERT_TRUE(db->GetByteTagList(sn, 4, bytes, nullptr, nullptr, false, collisions));
    ASSERT_TRUE(db->GetIntTagList(sn, -1, integers, nullptr, nullptr, false, collisions));
    ASSERT_TRUE(db->GetFloatTagList(sn, -1, reals, nullptr, nullptr, false, collisions));
    ASSERT_EQ(1u, bits.size());
    EXPECT_TRUE(bits[0].Value);
    ASSERT_EQ(1u, bytes.size());
    EXPECT_EQ(255, static_cast<uint8_t>(bytes[0].Value));
    ASSERT_EQ(1u, integers.size());
    EXPECT_EQ(-2147483647 - 1, integers[0].Value);
    ASSERT_EQ(1u, reals.size());
    EXPECT_EQ(-0.125f, reals[0].Value);

    // The vector starts non-empty, so the test sees that a read of tag 99, which has no records,
    // clears it.
    std::vector<CommonData::FloatTag> none{real};
    ASSERT_TRUE(db->GetFloatTagList(sn, 99, none, nullptr, nullptr, false, collisions));
    EXPECT_TRUE(none.empty());

    DateTime first, last;
    ASSERT_TRUE(db->GetDataTimeRange(sn, tabGPS, &first, &last));
    EXPECT_EQ(gps.Time, first);
    // Asking for the last time without the first fails.
    EXPECT_FALSE(db->GetDataTimeRange(sn, tabGPS, nullptr, &last));
    EXPECT_TRUE(db->TableDataExist(tabSys, sn, 0, 0));

    EXPECT_EQ(1, db->GetRowCount(tabGPS, sn, 0));
    // Only the request is checked here: tabDBVersion goes out as wire type 9, and the result is
    // not used.
    db->GetRowCount(tabDBVersion, sn, 0);
    EXPECT_TRUE(Contains(Calls(), "GetRowCount type=9 SN=31 param=0"));
    const size_t before = Calls().size();
    // The call count is taken before and after to show that nothing was sent and 0 was answered
    // locally.
    EXPECT_EQ(0, db->GetRowCount(tabObjectGroup, sn, 0));
    EXPECT_EQ(before, Calls().size()) << "ObjectGroup has no wire number";

    // Zeros and null bounds clear the device's whole GPS table, as the row count after it shows.
    EXPECT_TRUE(db->ClearTable(tabGPS, sn, 0, 0, nullptr, nullptr));
    EXPECT_EQ(0, db->GetRowCount(tabGPS, sn, 0));
}

TEST_F(CorbaEndToEnd, CollisionsFoundByTheServiceReachTheCaller)
{
    auto db = Shared();
    ASSERT_NE(nullptr, static_cast<IDatabase*>(db));
    const int sn = 32;
    db->RemoveDevice(sn);
    ASSERT_TRUE(db->AddDevice(Device(sn, "collisions")));
    std::vector<CommonData::GPSData> records(4);
    // The 5-second record is written after the 20-second one. The read below, with collision
    // checking on, must report at least one collision for this order.
    const int seconds[] = {10, 20, 5, 30};
    for (int i = 0; i < 4; ++i)
        records[i].Time = At(2024, 2, 1, 0, 0, seconds[i]);
    ASSERT_TRUE(db->AddGPSDataList(sn, records));
    std::vector<CommonData::GPSData> back;
    IDatabase::Collisions collisions;
    ASSERT_TRUE(db->GetGPSDataList(sn, back, nullptr, nullptr, true, collisions));
    EXPECT_FALSE(collisions.empty());
}

// Keeps the second of each time the read signal delivers, in the order received.
struct Collector : Vaultra::readgpsdata_callback {
    std::vector<int> seconds;
    void OnReadGPSData(DateTime& time, CommonData::GPSData&) override { seconds.push_back(time.second); }
};

TEST_F(CorbaEndToEnd, TheReadSignalGetsEachRecordInOrder)
{
    auto db = Shared();
    ASSERT_NE(nullptr, static_cast<IDatabase*>(db));
    const int sn = 33;
    db->RemoveDevice(sn);
    ASSERT_TRUE(db->AddDevice(Device(sn, "signal")));
    std::vector<CommonData::GPSData> records(3);
    for (int i = 0; i < 3; ++i)
        records[i].Time = At(2024, 2, 1, 0, 0, i + 1);
    ASSERT_TRUE(db->AddGPSDataList(sn, records));
    Collector collector;
    db->ConnectReadCallback(&collector);
    IDatabase::Collisions collisions;
    // This overload takes no output vector, so the records are seen only through the connected
    // callback.
    EXPECT_TRUE(db->GetGPSDataList(sn, nullptr, nullptr, false, collisions));
    // Disconnected while the collector still exists, since the shared instance outlives this test.
    db->DisconnectReadCallback(&collector);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), collector.seconds);
}

TEST_F(CorbaEndToEnd, MoreGPSRecordsThanTheOrbsDefaultMessageHoldsEachWay)
{
    auto db = Shared();
    ASSERT_NE(nullptr, static_cast<IDatabase*>(db));
    const int sn = 34;
    db->RemoveDevice(sn);
    ASSERT_TRUE(db->AddDevice(Device(sn, "many")));
    std::vector<CommonData::GPSData> records(60000);
    for (size_t i = 0; i < records.size(); ++i) {
        int s = static_cast<int>(i);
        // Index i is i seconds past 2024-04-01 00:00:00. For example, i = 59999 gives day 1, hour
        // 16, minute 39, second 59. All 60000 times are therefore distinct and fall within one
        // day.
        records[i].Time = At(2024, 4, 1 + s / 86400, s / 3600 % 24, s / 60 % 60, s % 60);
        records[i].Speed = s % 200;
    }
    ASSERT_TRUE(db->AddGPSDataList(sn, records));
    std::vector<CommonData::GPSData> back;
    IDatabase::Collisions collisions;
    ASSERT_TRUE(db->GetGPSDataList(sn, back, nullptr, nullptr, false, collisions));
    ASSERT_EQ(records.size(), back.size());
    // The last record checks that the far end of the list arrived intact, not only the count.
    EXPECT_EQ(records.back().Time, back.back().Time);
    EXPECT_EQ(records.back().Speed, back.back().Speed);
}

// Servers of its own: the shared servant's one transaction would take in the
// requests of the tests running beside it.
TEST_F(CorbaEndToEnd, AnotherThreadWaitsForTheTransactionToEnd)
{
    OwnServers servers(folder.Path());
    const int sn = 35;
    auto db = WithDevice(servers, sn, "threads");
    ASSERT_NE(nullptr, static_cast<IDatabase*>(db));
    ASSERT_TRUE(db->StartTransaction());
    db->SetFramePtr(sn, 1);
    std::atomic<bool> otherDone{false};
    // Set by the thread itself so that the wait below can watch that very thread.
    std::atomic<pid_t> otherThread{0};
    std::thread other([&] {
        otherThread = TestSupport::CurrentThreadId();
        db->SetFramePtr(sn, 2);
        otherDone = true;
    });
    EXPECT_TRUE(TestSupport::WaitUntilFinishedOrBlocked(otherDone, otherThread));
    EXPECT_FALSE(otherDone) << "the other thread's request went through during the transaction";
    // Read on the transaction's own thread: 1 shows that the other thread's write of 2 has not run
    // yet.
    EXPECT_EQ(1, TestSupport::StoredFramePtr(db, sn)) << "the other thread's request waits outside the transaction";
    // The rollback ends the transaction. The waiting write of 2 then goes through, so 2 is stored
    // once the thread is joined.
    db->RollbackTransaction();
    other.join();
    EXPECT_EQ(2, TestSupport::StoredFramePtr(db, sn));
}

// A cancel (the end of a program) reaches the other thread while it waits.
TEST_F(CorbaEndToEnd, ACancelEndsTheWaitForAnotherThreadsTransaction)
{
    OwnServers servers(folder.Path());
    const int sn = 36;
    auto db = WithDevice(servers, sn, "cancel");
    ASSERT_NE(nullptr, static_cast<IDatabase*>(db));
    // WithDevice has just added device 36 anew, because the helper needs it to hold no integer tag
    // records of number 1.
    TestSupport::ExpectACancelToEndTheWaitForAnotherThreadsTransaction(db, sn);
}

}  // namespace
}  // namespace CorbaTest
