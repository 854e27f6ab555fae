#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/database/DatabaseTestSupport.h"

namespace {

using TestSupport::At;

std::vector<CommonData::GPSData> Records(int count)
{
    std::vector<CommonData::GPSData> records(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        records[size_t(i)].Time = At(2024, 1, 1, 0, 0, i % 60);
    return records;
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

    std::atomic<bool> started{false}, finished{false};
    bool written = false;
    std::thread other([&] {
        started = true;
        written = db->AddGPSDataList(2, Records(2));
        finished = true;
    });
    while (!started)
        std::this_thread::yield();
    // Long enough for the other thread to reach the instance.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(finished) << "the write must wait for the transaction to end";
    db->RollbackTransaction();
    other.join();

    EXPECT_TRUE(written);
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

}  // namespace
