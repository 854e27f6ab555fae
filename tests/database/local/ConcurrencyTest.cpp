#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "database/CancelOperations.h"
#include "database/firebird/Attachment.h"
#include "database/firebird/Statement.h"
#include "database/firebird/Transaction.h"
#include "database/local/DatabaseImpl.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/support/BlockedThread.h"

namespace {

using TestSupport::At;

std::vector<CommonData::GPSData> Records(int count)
{
    std::vector<CommonData::GPSData> records(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        records[size_t(i)].Time = At(2024, 1, 1, 0, 0, i % 60);
    return records;
}

// Where an object lies in memory.
struct Extent {
    uintptr_t begin = 0;
    uintptr_t end = 0;
    bool Holds(uintptr_t address) const { return address >= begin && address < end; }
};

Extent ExtentOf(Vaultra::IDatabase* database)
{
    auto* instance = dynamic_cast<Vaultra::DatabaseImpl*>(database);
    if (!instance)
        return {};
    auto begin = reinterpret_cast<uintptr_t>(dynamic_cast<void*>(instance));
    return {begin, begin + sizeof(Vaultra::DatabaseImpl)};
}

// The address of the futex word a thread of this process sleeps on, as the
// kernel shows it; 0 while the thread runs or is in another system call. A
// thread blocked on a mutex sleeps on the mutex's own word.
uintptr_t FutexWaitedOn(pid_t thread)
{
    std::ifstream syscall("/proc/self/task/" + std::to_string(thread) + "/syscall");
    EXPECT_TRUE(syscall.is_open()) << "the kernel shows no system calls of threads";
    long number = -1;
    std::string address;
    if (!(syscall >> number >> address) || number != SYS_futex)
        return 0;
    return uintptr_t(std::stoull(address, nullptr, 16));
}

class ConcurrencyTest : public TestSupport::LocalDatabaseTest {
protected:
    void SetUp() override
    {
        CreateDatabase();
        Direct().AddDevice(1);
        Direct().AddDevice(2);
    }

    int64_t Rows(int sn) { return Direct().Integer("select count(*) from GPS where Device = " + std::to_string(sn)); }
};

TEST_F(ConcurrencyTest, AnotherThreadsWriteWaitsAndNeverJoinsTheTransaction)
{
    db->StartTransaction();
    ASSERT_TRUE(db->AddGPSDataList(1, Records(3)));

    std::atomic<pid_t> otherThread{0};
    std::atomic<bool> finished{false}, rolledBack{false};
    bool written = false, returnedAfterTheRollback = false;
    std::thread other([&] {
        otherThread = gettid();
        written = db->AddGPSDataList(2, Records(2));
        returnedAfterTheRollback = rolledBack;
        finished = true;
    });
    // The other thread either parks on the instance's lock or, if nothing held
    // it back, finishes: whichever happens first, however long scheduling takes.
    const Extent instance = ExtentOf(db.Get());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool parked = false;
    while (!finished && !parked && std::chrono::steady_clock::now() < deadline) {
        parked = otherThread != 0 && instance.Holds(FutexWaitedOn(otherThread));
        if (!parked)
            std::this_thread::yield();
    }
    EXPECT_TRUE(parked) << "the write must wait on the instance's lock";
    EXPECT_FALSE(finished) << "the write must wait for the transaction to end";
    rolledBack = true;
    db->RollbackTransaction();
    other.join();

    EXPECT_TRUE(written);
    EXPECT_TRUE(returnedAfterTheRollback);
    EXPECT_EQ(Rows(1), 0) << "the transaction's own writes are rolled back";
    EXPECT_EQ(Rows(2), 2) << "the other thread's write was its own and is committed";
}

TEST_F(ConcurrencyTest, ThreadsShareOneInstanceSafely)
{
    const int kThreads = 4, kCalls = 15, kRecords = 10;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int call = 0; call < kCalls; ++call) {
                if (!db->AddGPSDataList(1 + t % 2, Records(kRecords)))
                    ++failures;
                std::vector<CommonData::GPSData> read;
                CommonData::CollisionIntervals collisions;
                if (!db->GetGPSDataList(1 + t % 2, read, nullptr, nullptr, t % 2 == 0, collisions))
                    ++failures;
                if (call % 5 == 0) {
                    db->StartTransaction();
                    if (!db->AddGPSDataList(1, Records(1)))
                        ++failures;
                    db->CommitTransaction();
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(Rows(1) + Rows(2), kThreads * kCalls * kRecords + kThreads * (kCalls / 5));
}

// Another connection's transaction that has changed object 1's row and waits
// to be ended: a write of that row by anyone else waits for it in the engine.
class HeldRow {
public:
    explicit HeldRow(const std::string& path)
    {
        Vaultra::Fb::ConnectionParams params;
        params.database = path;
        params.user = "SYSDBA";
        params.charset = "WIN1252";
        attachment_ = std::make_shared<Vaultra::Fb::Attachment>(params);
        attachment_->Attach();
        transaction_ = std::make_shared<Vaultra::Fb::Transaction>(attachment_);
        transaction_->Start();
        Vaultra::Fb::Statement(transaction_).ExecuteImmediate("update Device set Name = 'Held' where SN = 1");
    }
    void Release() { transaction_->Rollback(); }

private:
    std::shared_ptr<Vaultra::Fb::Attachment> attachment_;
    std::shared_ptr<Vaultra::Fb::Transaction> transaction_;
};

CommonData::Device Renamed(int sn, const char* name)
{
    CommonData::Device device;
    device.SN = sn;
    device.Name = name;
    device.COMPort = "COM1";
    device.BaudRate = 9600;
    device.Group = "Cancel";
    return device;
}

class CancelTest : public ConcurrencyTest {
protected:
    void SetUp() override
    {
        ConcurrencyTest::SetUp();
        CommonData::DeviceGroup group;
        group.Name = "Cancel";
        ASSERT_TRUE(db->AddGroup(group));
    }
};

TEST_F(CancelTest, ACancelEndsAnOperationBlockedInTheEngineAndTheInstanceWorksOn)
{
    ASSERT_TRUE(db->EditDevice(Renamed(1, "Before")));
    HeldRow held(path);
    bool edited = true;
    TestSupport::WatchedCall other([&] { edited = db->EditDevice(Renamed(1, "Cancelled")); });
    ASSERT_TRUE(other.Settles());
    EXPECT_FALSE(other.Returned()) << "the write must wait for the other transaction";
    // Neither the instance's lock (the blocked thread holds it) nor the
    // other connection is needed to end the wait.
    Vaultra::CancelLocalOperations();
    // The connection holding the row was in no call: its rollback goes through.
    const bool ended = other.Returns([&] { held.Release(); });
    ASSERT_TRUE(ended) << "the cancel did not reach the wait";
    EXPECT_FALSE(edited);
    EXPECT_NE(Log().find("operation was cancelled"), std::string::npos) << Log();

    // The instance works on: nothing of the cancelled write was stored.
    CommonData::Device device;
    device.SN = 1;
    ASSERT_TRUE(db->GetDevice(device));
    EXPECT_EQ(device.Name, "Before");
    EXPECT_TRUE(db->EditDevice(Renamed(1, "After")));
    EXPECT_EQ(Direct().Strings("select Name from Device where SN = 1"), std::vector<std::string>({"After"}));
}

TEST_F(CancelTest, ACancelLeavesAnIdleInstanceAlone)
{
    Vaultra::CancelLocalOperations();
    EXPECT_TRUE(db->EditDevice(Renamed(1, "After")));
    std::vector<CommonData::Device> devices;
    EXPECT_TRUE(db->GetDeviceList(devices));
    EXPECT_EQ(devices.size(), 2u);
}

}  // namespace
