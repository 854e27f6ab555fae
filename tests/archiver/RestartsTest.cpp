// Restarts of the logger's journal that the archiver did not make: a reboot
// that puts the write pointer back at the ring's start, erasing the ring or
// not, with a new session number or the old one, the rotation count kept or
// set anew. Every record the logger still holds is stored, with clearing after
// reading or without, and none twice: what the restart left in the flash is
// read again and found stored. The records are written a second apart, and
// the reports find them in order, without an overlap, unless the old journal
// wrapped past the stored position before it restarted (README).

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tests/archiver/ArchiverFixture.h"

namespace ArchiverTests {
namespace {

const int kRingRecords = 32;  // 8 frames of 64 bytes
const int kStoredAt = 8;      // the stored position when the restart comes

class RestartTest : public ArchiverTest {
protected:
    RestartTest() { timedRecords_ = true; }

    // Two runs from the restart on, the first clearing after reading or not:
    // everything `held` is stored, nothing twice, and (`inOrder`) in the
    // order written.
    void ExpectHeldStored(const Ints& held, bool clearAfterRead, bool inOrder = true)
    {
        ASSERT_TRUE(Archive(clearAfterRead)) << ArchiverLog();
        ASSERT_TRUE(Archive()) << ArchiverLog();
        const Ints stored = StoredRecords();
        EXPECT_EQ(Missing(held, stored), Ints()) << "held by the logger, never stored";
        EXPECT_EQ(Twice(stored), Ints()) << "stored twice";
        EXPECT_EQ(StoredPosition(), DevicePosition());
        if (!inOrder)
            return;
        EXPECT_TRUE(std::is_sorted(stored.begin(), stored.end())) << ::testing::PrintToString(stored);
        Vaultra::IDatabase::Collisions collisions;
        EXPECT_EQ(CheckedRecords(collisions), stored);
        EXPECT_TRUE(collisions.empty()) << collisions.size() << " overlaps";
    }
};

struct RestartCase {
    Sim::Restart restart;
    int fresh;  // records the restarted journal writes
    bool clearAfterRead;
};

void PrintTo(const RestartCase& c, std::ostream* out)
{
    *out << (c.restart.erase ? "erasing" : "not erasing") << (c.restart.newSession ? ", new session" : "")
         << (c.restart.resetRotation ? ", count set anew" : "") << ", " << c.fresh << " records"
         << (c.clearAfterRead ? ", cleared after reading" : "");
}

class Restarts : public RestartTest, public ::testing::WithParamInterface<RestartCase> {};

// A lap and eight records are stored (position 8, rotation count 4), six more
// are written and not read; then the restart and the new journal's records,
// which end before, at or past the stored position. Slots past those hold the
// six unread records and records stored before, unless the restart erased
// them.
TEST_P(Restarts, EveryRecordTheLoggerHoldsIsStored)
{
    const RestartCase& c = GetParam();
    UseTestDatabase();
    Sim::JournalRing& ring = AddRing(64, 8, kSN, 1, 3);
    ASSERT_EQ(int(ring.Capacity()), kRingRecords);
    Write(kRingRecords + kStoredAt);
    ASSERT_TRUE(Archive()) << ArchiverLog();
    ASSERT_EQ(StoredPosition(), (Position{kStoredAt, 4, 1}));
    Write(6);
    ring.RestartJournal(c.restart);
    Write(c.fresh);
    ExpectHeldStored(InFlash(), c.clearAfterRead);
}

std::vector<RestartCase> EveryRestart()
{
    std::vector<RestartCase> cases;
    for (bool erase : {false, true}) {
        for (bool newSession : {true, false}) {
            for (bool resetRotation : {false, true}) {
                for (int fresh : {kStoredAt - 5, kStoredAt, kStoredAt + 3}) {
                    // Keeping its session and its count, with the write pointer
                    // at or past the stored one, a restart shows what records
                    // written on show: it is not told apart (README).
                    if (!newSession && !resetRotation && fresh >= kStoredAt)
                        continue;
                    for (bool clearAfterRead : {false, true})
                        cases.push_back({{erase, newSession, resetRotation}, fresh, clearAfterRead});
                }
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Restarts, Restarts, ::testing::ValuesIn(EveryRestart()),
                         [](const ::testing::TestParamInfo<RestartCase>& info) {
                             const RestartCase& c = info.param;
                             return std::string(c.restart.erase ? "Erasing" : "Keeping") +
                                    (c.restart.newSession ? "_NewSession" : "_SameSession") +
                                    (c.restart.resetRotation ? "_CountSetAnew_" : "_CountKept_") +
                                    std::to_string(c.fresh) + (c.clearAfterRead ? "_Clearing" : "");
                         });

// A restart that puts the write pointer elsewhere than the ring's start: the
// journal was cleared after reading and wrote five records, then restarts at
// slot 24 in a new session and writes twelve, round the ring's end. Erased
// slots lie between the old session's last record, which no run read, and
// the new session's first. A run that clears after reading reads past them:
// its clear erases no record that was never stored.
TEST_F(RestartTest, ElsewhereThanTheStartIsReadPastErasedSlotsBeforeAClear)
{
    UseTestDatabase();
    Sim::JournalRing& ring = AddRing(64, 8, kSN, 1, 3);
    Write(5);
    ASSERT_TRUE(Archive(true)) << ArchiverLog();
    Write(5);
    ring.RestartJournal({false, true, false, 24});
    Write(12);
    ASSERT_EQ(ring.WritePosition(), 4u);
    ExpectHeldStored(InFlash(), true);
}

struct WrapThenRestart {
    bool newSession;
    bool clearAfterRead;
};

void PrintTo(const WrapThenRestart& c, std::ostream* out)
{
    *out << (c.newSession ? "new session" : "same session") << (c.clearAfterRead ? ", cleared after reading" : "");
}

class CountSetBack : public RestartTest, public ::testing::WithParamInterface<WrapThenRestart> {};

// A logger in its first lap (rotation count 0) is read up to position 20; the
// old journal writes on past the ring's end (count 1), then restarts with its
// count set to 0 again and writes three records. The count is the stored one
// and the write pointer lies behind the stored position, but the old
// journal's unread records lie on both sides of the stored position (slots 3
// to 7, and 20 to 31). Read from the write pointer round, the old journal's
// newest records (35 to 39, in slots 3 to 7) come before the older ones (20
// to 31): they are stored in that order.
TEST_P(CountSetBack, AfterTheOldJournalWrappedLosesNothing)
{
    UseTestDatabase();
    Sim::JournalRing& ring = AddRing(64, 8);
    Write(20);
    ASSERT_TRUE(Archive()) << ArchiverLog();
    ASSERT_EQ(StoredPosition(), (Position{20, 0, 1}));
    Write(20);
    ASSERT_EQ(ring.RotationCount(), 1);
    ring.RestartJournal({false, GetParam().newSession, true});
    Write(3);
    ExpectHeldStored(InFlash(), GetParam().clearAfterRead, false);
    EXPECT_EQ(StoredRecords(), Join(Join(Range(0, 20), Range(35, 40)), Join(Range(20, 32), Range(40, 43))));
}

INSTANTIATE_TEST_SUITE_P(Restarts, CountSetBack,
                         ::testing::Values(WrapThenRestart{true, false}, WrapThenRestart{true, true},
                                           WrapThenRestart{false, false}, WrapThenRestart{false, true}),
                         [](const ::testing::TestParamInfo<WrapThenRestart>& info) {
                             return std::string(info.param.newSession ? "NewSession" : "SameSession") +
                                    (info.param.clearAfterRead ? "_Clearing" : "");
                         });

}  // namespace
}  // namespace ArchiverTests
