// What the reports read is what the logger wrote: each record once, in the
// order written. The reports read the stored rows in storage order with the
// collision check, which withholds rows whose time goes back and tells of an
// overlap: so rows stored out of order hide records, and rows stored twice
// claim a clock set back. Records here are written a second apart unless a
// test says otherwise.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/archiver/ArchiverFixture.h"

namespace ArchiverTests {
namespace {

using Collisions = Vaultra::IDatabase::Collisions;

class StoredOnce : public ArchiverTest {
protected:
    StoredOnce() { timedRecords_ = true; }

    // Every record written is stored once, in the order written, and the
    // reports see each of them and no overlap.
    void ExpectEachOnceInOrder()
    {
        EXPECT_EQ(StoredRecords(), Written());
        Collisions collisions;
        EXPECT_EQ(CheckedRecords(collisions), Written());
        EXPECT_TRUE(collisions.empty()) << collisions.size() << " overlaps";
    }
};

// A logger never read holds 73 records (or a lapped ring), and writes 8 more
// once the archiver has read its pointers: the read of the whole ring starts
// at the slot the logger writes next. The records written meanwhile are left
// to the next run.
class WritesDuringAFirstRead : public StoredOnce, public ::testing::WithParamInterface<int> {};

TEST_P(WritesDuringAFirstRead, AreStoredOnceInOrder)
{
    UseTestDatabase();
    AddRing(64, 64);  // 256 records
    Write(GetParam());
    bool written = false;
    // The pointers are read as rotation count and session number twice
    // between two readings of the write pointer.
    logger_.OnRequestLogged([&](size_t) {
        const Strings requests = logger_.Requests();
        if (!written && requests.size() >= 2 && requests.back() == "R int 1" &&
            requests[requests.size() - 2] == "R int 11") {
            written = true;
            Write(8);
        }
    });
    ASSERT_TRUE(Archive()) << ArchiverLog();
    logger_.OnRequestLogged(nullptr);
    ASSERT_TRUE(written);
    ASSERT_TRUE(Archive()) << ArchiverLog();
    // What the lapped ring held of its first lap was overwritten before it
    // was read.
    const size_t held = std::min<size_t>(Written().size(), 256);
    EXPECT_EQ(StoredRecords(), Last(Written(), held));
    Collisions collisions;
    EXPECT_EQ(CheckedRecords(collisions), Last(Written(), held));
    EXPECT_TRUE(collisions.empty()) << collisions.size() << " overlaps";
    EXPECT_EQ(StoredPosition(), DevicePosition());
}

INSTANTIATE_TEST_SUITE_P(StoredOnce, WritesDuringAFirstRead, ::testing::Values(73, 256 + 73),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param < 256 ? std::string("PartlyFull") : std::string("Lapped");
                         });

// The first records of a run that equal the last ones stored, but not all of
// them in order, were written anew: a bit tag set, cleared and set again in
// one second, read between the second and the third record.
TEST_F(StoredOnce, ARecordWrittenAgainInTheSameSecondIsStored)
{
    UseTestDatabase();
    Sim::JournalRing& ring = AddRing(64, 8);
    ring.Append(Sim::TagRecord(kRecordTime, 0, 3, 1));
    ring.Append(Sim::TagRecord(kRecordTime, 0, 3, 0));
    ASSERT_TRUE(Archive()) << ArchiverLog();
    ring.Append(Sim::TagRecord(kRecordTime, 0, 3, 1));
    ASSERT_TRUE(Archive()) << ArchiverLog();
    std::vector<CommonData::BitTag> rows;
    Collisions collisions;
    ASSERT_TRUE(db_->GetBitTagList(kSN, 3, rows, nullptr, nullptr, true, collisions));
    std::vector<bool> values;
    for (const CommonData::BitTag& row : rows)
        values.push_back(row.Value);
    EXPECT_EQ(values, (std::vector<bool>{true, false, true}));
}

// A logger whose clock was set back an hour wrote records out of order: they
// are stored as written, and the reports tell of the overlap.
TEST_F(StoredOnce, RecordsWrittenOutOfOrderAreToldOf)
{
    UseTestDatabase();
    Sim::JournalRing& ring = AddRing(64, 8);
    for (int second = 0; second < 3; ++second)
        ring.Append(Sim::TagRecord(Sim::TimeWord(2022, 3, 4, 10, 0, second), 2, 1, uint32_t(second)));
    ASSERT_TRUE(Archive()) << ArchiverLog();
    for (int second = 0; second < 2; ++second)
        ring.Append(Sim::TagRecord(Sim::TimeWord(2022, 3, 4, 9, 0, second), 2, 1, uint32_t(3 + second)));
    ASSERT_TRUE(Archive()) << ArchiverLog();
    EXPECT_EQ(StoredRecords(), Range(0, 5));
    Collisions collisions;
    EXPECT_EQ(CheckedRecords(collisions), Range(0, 3));
    ASSERT_EQ(collisions.size(), 1u);
    EXPECT_EQ(collisions.front().begin, CommonData::MakeDateTime(2022, 3, 4, 9, 0, 0));
    EXPECT_EQ(collisions.front().end, CommonData::MakeDateTime(2022, 3, 4, 9, 0, 1));
}

}  // namespace
}  // namespace ArchiverTests
