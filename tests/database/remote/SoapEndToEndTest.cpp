// The whole road: the SOAP back-end against the test web service, which
// stores through the local back-end on the Firebird test server.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "common/Cp1251.h"
#include "common/InterfacePtr.h"
#include "database/remote/soap/DatabaseSOAPImpl.h"
#include "tests/database/remote/RecordingPeer.h"
#include "tests/database/remote/TransactionWait.h"
#include "tests/database/remote/UnansweredRollback.h"
#include "tests/support/BlockedThread.h"
#include "tests/support/StoredPosition.h"
#include "tests/support/TempFolder.h"

using namespace TestSupport;
using CommonData::MakeDateTime;

namespace {

class SoapServiceTest : public ::testing::Test {
protected:
    SoapServiceTest() : dataHome("XDG_DATA_HOME", (folder.Path() + "/data").c_str()) {}

    void SetUp() override
    {
        const char* url = std::getenv("NORVATH_TEST_SOAP_URL");
        if (!url || !*url)
            GTEST_SKIP() << "NORVATH_TEST_SOAP_URL is not set (scripts/test.sh starts the test web service)";
        url_ = url;
        db = NewInstance();
        ASSERT_TRUE(db->Connect("", "", "", "", false)) << Log();
        // Each test has a device of its own.
        static std::atomic<int> next{100};
        sn = next++ + 1000 * (static_cast<int>(::getpid()) % 1000);
        db->RemoveDevice(sn);
        CommonData::Device device;
        device.SN = sn;
        device.Name = "\xD2\xF0\xE0\xEA\xF2\xEE\xF0";  // "Трактор"
        device.COMPort = "COM1";
        device.BaudRate = 9600;
        ASSERT_TRUE(db->AddDevice(device)) << Log();
    }

    void TearDown() override
    {
        if (db)
            db->RemoveDevice(sn);
    }

    Common::InterfacePtr<Vaultra::IDatabase> NewInstance()
    {
        auto* instance = new Vaultra::DatabaseSOAPImpl;
        Common::InterfacePtr<Vaultra::IDatabase> held(instance);
        instance->SetEndpoint(url_.c_str());
        return held;
    }

    std::string Log() const { return Common::Cp1251ToUtf8(ReadFile(folder.Path() + "/data/Norvath/Vaultra.log")); }

    TempFolder folder;
    ScopedEnv dataHome;
    std::string url_;
    Common::InterfacePtr<Vaultra::IDatabase> db;
    int sn = 0;
    Vaultra::IDatabase::Collisions collisions;
};

}  // namespace

TEST_F(SoapServiceTest, DevicesRoundTrip)
{
    CommonData::Device device;
    device.SN = sn;
    device.Group = "kept";
    ASSERT_TRUE(db->GetDevice(device)) << Log();
    EXPECT_EQ(device.Name, "\xD2\xF0\xE0\xEA\xF2\xEE\xF0");
    EXPECT_EQ(device.COMPort, "COM1");
    EXPECT_EQ(device.BaudRate, 9600);
    EXPECT_EQ(device.Group, "kept");

    device.Notes = "notes";
    EXPECT_TRUE(db->EditDevice(device));
    std::vector<CommonData::Device> devices;
    ASSERT_TRUE(db->GetDeviceList(devices));
    auto found = std::find_if(devices.begin(), devices.end(), [this](auto& d) { return d.SN == sn; });
    ASSERT_NE(found, devices.end());
    EXPECT_EQ(found->Notes, "notes");

    CommonData::Device missing;
    missing.SN = -5;
    EXPECT_FALSE(db->GetDevice(missing));
    EXPECT_NE(Log().find("Невозможно прочитать устройство"), std::string::npos);
}

TEST_F(SoapServiceTest, GpsEdgeValuesRoundTrip)
{
    std::vector<CommonData::GPSData> records(3);
    records[0].Time = MakeDateTime(2024, 3, 15, 10, 20, 30, 500);
    records[0].Direction = static_cast<int8_t>(300 & 0xFF);  // a direction of 300 keeps its low 8 bits: 44
    records[1].Time = MakeDateTime(2024, 3, 15, 10, 20, 31);
    records[1].Direction = static_cast<int8_t>(200);
    records[1].Longitude = 37.5f;
    records[2].Time = MakeDateTime(2064, 1, 2, 3, 4, 5);  // year field 0
    ASSERT_TRUE(db->AddGPSDataList(sn, records)) << Log();

    std::vector<CommonData::GPSData> read;
    ASSERT_TRUE(db->GetGPSDataList(sn, read, nullptr, nullptr, false, collisions));
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].Time, MakeDateTime(2000, 1, 2, 3, 4, 5));
    EXPECT_EQ(read[1].Time.msecond, 0);
    EXPECT_EQ(static_cast<uint8_t>(read[1].Direction), 44);
    EXPECT_EQ(static_cast<uint8_t>(read[2].Direction), 200);
    EXPECT_EQ(read[2].Longitude, 37.5f);

    // One bound still filters.
    const CommonData::DateTime from = MakeDateTime(2024, 3, 15, 10, 20, 31);
    ASSERT_TRUE(db->GetGPSDataList(sn, read, &from, nullptr, false, collisions));
    EXPECT_EQ(read.size(), 1u);
    const CommonData::DateTime until = MakeDateTime(2010, 1, 1);
    ASSERT_TRUE(db->GetGPSDataList(sn, read, nullptr, &until, false, collisions));
    EXPECT_EQ(read.size(), 1u);

    EXPECT_EQ(db->GetRowCount(tabGPS, sn, 0), 3);
    CommonData::DateTime begin, end;
    ASSERT_TRUE(db->GetDataTimeRange(sn, tabGPS, &begin, &end));
    EXPECT_EQ(begin, MakeDateTime(2000, 1, 2, 3, 4, 5));
    EXPECT_EQ(end, MakeDateTime(2024, 3, 15, 10, 20, 31));

    // ClearTable with bounds removes only what lies within them.
    CommonData::DateTime clearFrom = MakeDateTime(2024, 1, 1);
    ASSERT_TRUE(db->ClearTable(tabGPS, sn, 0, 0, &clearFrom, nullptr));
    EXPECT_EQ(db->GetRowCount(tabGPS, sn, 0), 1);
    EXPECT_TRUE(db->TableDataExist(tabGPS, sn, 0, 0));
}

TEST_F(SoapServiceTest, DieselAndTagEdgeValuesRoundTrip)
{
    CommonData::DieselData diesel;
    diesel.Time = MakeDateTime(2024, 3, 15);
    diesel.Number = 2;
    diesel.FuelLevel = -5;
    diesel.DRT = 123456;
    diesel.Thermopairs[3] = 99;
    ASSERT_TRUE(db->AddDieselDataList(sn, {diesel})) << Log();
    std::vector<CommonData::DieselData> diesels;
    ASSERT_TRUE(db->GetDieselDataList(sn, 2, diesels, nullptr, nullptr, false, collisions));
    ASSERT_EQ(diesels.size(), 1u);
    EXPECT_EQ(diesels[0].FuelLevel, -5);
    EXPECT_EQ(diesels[0].DRT, 123456);
    EXPECT_EQ(diesels[0].Thermopairs[3], 0);
    ASSERT_TRUE(db->GetDieselDataList(sn, 3, diesels, nullptr, nullptr, false, collisions));
    EXPECT_TRUE(diesels.empty());
    std::list<unsigned char> numbers;
    db->GetDieselNumbers(sn, numbers);
    EXPECT_EQ(numbers, std::list<unsigned char>{2});

    CommonData::BitTag bit;
    bit.Time = MakeDateTime(2024, 3, 15);
    bit.Number = 4;
    bit.Value = true;
    CommonData::IntTag other;
    other.Time = MakeDateTime(2024, 3, 16);
    other.Number = 8;
    other.Value = -7;
    ASSERT_TRUE(db->AddBitTagList(sn, {bit}));
    ASSERT_TRUE(db->AddIntTagList(sn, {other}));
    std::vector<CommonData::BitTag> bits;
    ASSERT_TRUE(db->GetBitTagList(sn, -1, bits, nullptr, nullptr, false, collisions));
    ASSERT_EQ(bits.size(), 1u);
    EXPECT_TRUE(bits[0].Value);
    std::vector<CommonData::IntTag> ints;
    ASSERT_TRUE(db->GetIntTagList(sn, 8, ints, nullptr, nullptr, false, collisions));
    ASSERT_EQ(ints.size(), 1u);
    EXPECT_EQ(ints[0].Value, -7);
    ASSERT_TRUE(db->GetIntTagList(sn, 9, ints, nullptr, nullptr, false, collisions));
    EXPECT_TRUE(ints.empty());

    CommonData::FloatTag real;
    real.Time = MakeDateTime(2024, 3, 15);
    real.Number = 1;
    real.Value = 0.1f;
    ASSERT_TRUE(db->AddFloatTagList(sn, {real}));
    std::vector<CommonData::FloatTag> reals;
    ASSERT_TRUE(db->GetFloatTagList(sn, -1, reals, nullptr, nullptr, false, collisions));
    ASSERT_EQ(reals.size(), 1u);
    EXPECT_EQ(reals[0].Value, 0.1f);
}

TEST_F(SoapServiceTest, JournalBookkeeping)
{
    EXPECT_EQ(TestSupport::StoredFramePtr(db, sn), 0);
    db->SetFramePtr(sn, 77);
    db->SetRotationCount(sn, 3);
    db->SetSessionID(sn, -2);
    EXPECT_EQ(TestSupport::StoredFramePtr(db, sn), 77);
    EXPECT_EQ(TestSupport::StoredRotationCount(db, sn), 3);
    EXPECT_EQ(TestSupport::StoredSessionID(db, sn), -2);
}

TEST_F(SoapServiceTest, NoCallRunsInsideATransactionWhoseRollbackWasLost)
{
    ExpectNoCallInsideATransactionWhoseRollbackWasLost(db);
    ExpectNoCallWhileTheRollbackIsLostAgain(db);
}

// A gateway in front of the service answers the commit, and the rollback
// after it, with 503, passing neither on: the service still holds the
// transaction and its write. The rollback stays owed and goes before the next
// call, once the gateway passes requests on again, so that call reads what
// is stored, not what the open transaction wrote.
TEST_F(SoapServiceTest, AGatewaysErrorLeavesTheRollbackOwed)
{
    RecordingPeer gateway;
    const CannedReply unavailable{CannedReply::Kind::Send, HttpReply("busy", 503)};
    for (const CannedReply& reply : {Forwarded(url_), Forwarded(url_), unavailable, unavailable, Forwarded(url_)})
        gateway.Answer(reply);
    auto* instance = new Vaultra::DatabaseSOAPImpl;
    Common::InterfacePtr<Vaultra::IDatabase> throughGateway(instance);
    instance->SetEndpoint(gateway.Url().c_str());

    db->SetFramePtr(sn, 5);
    ASSERT_TRUE(throughGateway->StartTransaction()) << Log();
    throughGateway->SetFramePtr(sn, 6);
    EXPECT_FALSE(throughGateway->CommitTransaction());
    EXPECT_EQ(StoredFramePtr(throughGateway, sn), 5) << "read inside the transaction the service still held";
    // A later transaction of the service ends whatever was left open.
    ASSERT_TRUE(db->StartTransaction());
    db->RollbackTransaction();
    EXPECT_EQ(StoredFramePtr(db, sn), 5);
    EXPECT_EQ(gateway.Requests().size(), 6u) << "the rollback went again before the read";
}

// One thread inside a transaction, another on the same instance: the second
// waits until the first ends it, so its write never joins the transaction.
TEST_F(SoapServiceTest, TwoThreadsOneInstance)
{
    std::atomic<bool> otherDone{false};
    std::atomic<pid_t> otherThread{0};
    ASSERT_TRUE(db->StartTransaction()) << Log();
    std::thread other([&] {
        otherThread = CurrentThreadId();
        CommonData::SysData record;
        record.Time = MakeDateTime(2024, 5, 1);
        db->AddSysDataList(sn, {record});
        otherDone = true;
    });
    EXPECT_TRUE(WaitUntilFinishedOrBlocked(otherDone, otherThread));
    EXPECT_FALSE(otherDone) << "the other thread's write went through during the transaction";
    CommonData::SysData mine;
    mine.Time = MakeDateTime(2024, 5, 2);
    EXPECT_TRUE(db->AddSysDataList(sn, {mine}));
    db->RollbackTransaction();
    other.join();
    std::vector<CommonData::SysData> records;
    ASSERT_TRUE(db->GetSysDataList(sn, records, nullptr, nullptr, false, collisions));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Time, MakeDateTime(2024, 5, 1));
}

// A cancel (the end of a program) reaches the other thread while it waits.
TEST_F(SoapServiceTest, ACancelEndsTheWaitForAnotherThreadsTransaction)
{
    ExpectACancelToEndTheWaitForAnotherThreadsTransaction(db, sn);
}

TEST_F(SoapServiceTest, AnotherNamespaceHostFailsClearly)
{
    ScopedEnv host("NORVATH_SOAP_SERVICE_HOST", "elsewhere.example");
    auto stranger = NewInstance();
    EXPECT_FALSE(stranger->CheckConnection("", "", "", ""));
    EXPECT_NE(Log().find("Невозможно связаться с базой данных"), std::string::npos) << Log();
}
