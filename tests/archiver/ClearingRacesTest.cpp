// Archiving with clearing while the logger writes, is cleared by another
// program, fails a request or is stopped between any two of a run's requests.
// A record may be missing from the database only when the logger overwrote it
// itself, when another program cleared it, or when it was written in the one
// request's window before the clear command; none is stored twice, also when
// the archiver read the whole ring after another program's clear, or after its
// own clear when it could not tell where the cleared journal starts.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "tests/archiver/ArchiverFixture.h"
#include "tests/archiver/RingLedger.h"

namespace ArchiverTests {
namespace {

using Sim::Bytes;
using Sim::Type;

std::string Numbered(const Strings& requests)
{
    std::ostringstream text;
    for (size_t i = 0; i < requests.size(); ++i)
        text << (i + 1) << ":" << requests[i] << " ";
    return text.str();
}

class Races : public ArchiverTest {
protected:
    // A ring of `frameCount` frames of `frameSize` bytes whose clear command
    // is accounted for in the ledger.
    void TrackedRing(int frameSize, int frameCount, int session = 1, int rotationCount = 0)
    {
        ring_ = &AddRing(frameSize, frameCount, kSN, session, rotationCount);
        capacity_ = int(ring_->Capacity());
        // Replaces the ring's own hook: the same clear, accounted for. Runs on
        // the logger's thread with its lock held.
        logger_.AddDevice(kSN).OnWrite(Type::Byte, 4, [this](Sim::Device&, const Bytes& value) {
            if (value.empty() || value[0] != 1)
                return;
            ledger_.Cleared(true, logger_.RequestCount());
            ring_->StartSession();
        });
    }
    // `count` records, on any thread; `request` as for Ledger::Written.
    void Put(int count, size_t request = 0)
    {
        for (int i = 0; i < count; ++i) {
            const uint32_t slot = ring_->WritePosition();
            Write(1);
            ledger_.Written(Written().back(), slot, request);
        }
    }
    void ClearedByAnother()
    {
        ring_->StartSession();
        ledger_.Cleared(false, 0);
    }
    // One run with `event` on the logger's thread once request `at` of the
    // run was answered, before its reply leaves; the run's requests in
    // `requests`.
    bool RunWith(size_t at, const std::function<void(size_t)>& event, const std::function<bool()>& run,
                 Strings& requests)
    {
        ledger_.NewRun();
        logger_.ClearLog();
        logger_.OnRequestLogged([&](size_t count) {
            if (count == at)
                event(count);
        });
        const bool result = run();
        logger_.OnRequestLogged(nullptr);
        requests = logger_.Requests();
        return result;
    }
    // After a clean run: nothing that the archiver's clears erased is
    // missing but what lay in a command's window, and every record on the
    // ring is stored.
    void ExpectNothingLost(const std::string& what)
    {
        const Ints stored = StoredRecords();
        EXPECT_EQ(Missing(ledger_.ErasedByArchiver(), stored), Ints())
            << what << ": erased by the archiver's clear, never stored";
        EXPECT_EQ(Missing(ledger_.OnRing(), stored), Ints()) << what << ": on the ring, never stored";
    }
    void ExpectNoneTwice(const std::string& what) { EXPECT_EQ(Twice(StoredRecords()), Ints()) << what; }
    // Of the records stored since `before`, none was stored already: also
    // after a run whose clear's start was unknown (its session was not read
    // after the command), the next run, which reads the whole ring, finds
    // what the clear left in the flash stored.
    void ExpectNoneStoredAgain(const Ints& before, const std::string& what)
    {
        const Ints stored = StoredRecords();
        std::multiset<int> seen(before.begin(), before.end());
        Ints again;
        for (auto record = stored.begin() + long(std::min(before.size(), stored.size())); record != stored.end();
             ++record) {
            if (seen.count(*record))
                again.push_back(*record);
            seen.insert(*record);
        }
        EXPECT_EQ(again, Ints()) << what << ": stored twice";
    }
    // What is on the ring, with a clean run that does not clear.
    void CleanRun()
    {
        logger_.ClearFaults();
        ledger_.NewRun();
        ASSERT_TRUE(Archive()) << "the clean run\n" << ArchiverLog();
    }
    // The number of a run's first journal request (tags 1, 5 and 11), from
    // a clean run: the requests before it probe and set up the device alike
    // in every run, and their faults end the run before the journal.
    size_t FirstJournalRequest()
    {
        logger_.ClearLog();
        ledger_.NewRun();
        EXPECT_TRUE(Archive()) << ArchiverLog();
        const Strings requests = logger_.Requests();
        for (size_t i = 0; i + 2 < requests.size(); ++i) {
            if (requests[i] == "R int 1" && requests[i + 1] == "R int 5" && requests[i + 2] == "R int 11")
                return i + 1;
        }
        ADD_FAILURE() << "no journal request: " << Numbered(requests);
        return 1;
    }

    Sim::JournalRing* ring_ = nullptr;
    int capacity_ = 0;
    Ledger ledger_;
};

struct BurstRing {
    int frameSize;
    int frameCount;
    bool splitFrames;
    bool fullAtStart;  // the ring's next record starts a lap when a run begins
};

void PrintTo(const BurstRing& g, std::ostream* out)
{
    *out << g.frameSize << "x" << g.frameCount << (g.splitFrames ? " in pieces" : "")
         << (g.fullAtStart ? ", full" : "");
}

std::string BurstRingName(const ::testing::TestParamInfo<BurstRing>& info)
{
    return std::to_string(info.param.frameSize) + "x" + std::to_string(info.param.frameCount) +
           (info.param.splitFrames ? "_Pieces" : "") + (info.param.fullAtStart ? "_Full" : "");
}

class ManyRecords : public Races, public ::testing::WithParamInterface<BurstRing> {
protected:
    // Three records to read, the ring mid-lap or (fullAtStart) full.
    void Prepare()
    {
        if (GetParam().fullAtStart) {
            Put(int((2u * unsigned(capacity_) - 3u - ring_->WritePosition()) % unsigned(capacity_)));
            ASSERT_TRUE(Archive()) << ArchiverLog();
            Put(3);
            ASSERT_EQ(ring_->WritePosition(), 0u);
        } else {
            Put(3);
        }
    }
};

// As many records as the ring holds short of a lap past the stored position
// are written between two requests, for each pair in turn: nothing is lost
// but the command's window, nothing is stored twice, and the position ends
// where the logger stands.
TEST_P(ManyRecords, WrittenBetweenAnyTwoRequestsAreStoredOnce)
{
    UseTestDatabase();
    TrackedRing(GetParam().frameSize, GetParam().frameCount);
    archiver_->SetSplitFrameRead(GetParam().splitFrames);
    const int burst = capacity_ - 4;
    for (size_t k = FirstJournalRequest() - 1;; ++k) {
        Prepare();
        if (HasFatalFailure())
            return;
        Strings requests;
        const bool archived = RunWith(
            k, [&](size_t count) { Put(burst, count); }, [&] { return Archive(true); }, requests);
        // Before the end of the walk is judged: a run that failed at once has
        // few requests, and would end the walk as if each had been tried.
        ASSERT_TRUE(archived) << "records once request " << k << " was answered\n" << ArchiverLog();
        if (k > requests.size())
            break;
        const std::string what = std::to_string(burst) + " records once request " + std::to_string(k) + " (" +
                                 requests[k - 1] + ") was answered";
        SCOPED_TRACE(what);
        CleanRun();
        ExpectNothingLost(what);
        ExpectNoneTwice(what);
        EXPECT_EQ(StoredPosition(), DevicePosition());
        if (HasFailure()) {
            ADD_FAILURE() << Numbered(requests);
            return;
        }
    }
    EXPECT_LE(ledger_.InWindow().size(), size_t(burst)) << "the command's window comes once a run";
}

INSTANTIATE_TEST_SUITE_P(Races, ManyRecords,
                         ::testing::Values(BurstRing{64, 4, false, false}, BurstRing{64, 4, false, true},
                                           BurstRing{512, 2, true, false}, BurstRing{1024, 2, true, true}),
                         BurstRingName);

// A whole lap (16 records on a ring of 16) or a lap and one, written between
// two requests, for each pair in turn: a lap brings the write pointer back to
// where it stood, but the rotation count read twice around it tells, so the
// clear does not erase it. A lap loses only what the logger overwrote itself,
// or what it wrote in the windows about the command: after the second
// rotation count (a lap there leaves the counts read unchanged), and between
// the command and the rotation count read after it (the cleared journal's
// start then counts the new session's lap). No logger writes a ring's worth
// of records within two requests.
TEST_F(Races, ALapBetweenAnyTwoRequestsIsNotClearedUnread)
{
    UseTestDatabase();
    TrackedRing(64, 4);
    Strings faults;
    std::set<int> told;  // each lost record is told of once
    const auto notTold = [&](const Ints& records) {
        Ints fresh;
        for (int record : records) {
            if (told.insert(record).second)
                fresh.push_back(record);
        }
        return fresh;
    };
    const size_t first = FirstJournalRequest();
    for (int burst : {capacity_, capacity_ + 1}) {
        for (size_t k = first - 1;; ++k) {
            Put(3);
            Strings requests;
            RunWith(
                k, [&](size_t count) { Put(burst, count); }, [&] { return Archive(true); }, requests);
            if (k > requests.size())
                break;
            CleanRun();
            const Ints stored = StoredRecords();
            const Ints lost = notTold(Missing(ledger_.ErasedByArchiver(), stored));
            const Ints unread = notTold(Missing(ledger_.OnRing(), stored));
            const auto command = std::find(requests.begin(), requests.end(), "W byte 4 1");
            const size_t c = size_t(command - requests.begin());
            const bool inWindow = command != requests.end() && k + 2 >= c && k <= c + 1;
            if (!inWindow && (!lost.empty() || !unread.empty())) {
                faults.push_back(std::to_string(burst) + " records once request " + std::to_string(k) + " (" +
                                 requests[k - 1] + ") was answered: " + std::to_string(lost.size()) +
                                 " erased by the clear unstored, " + std::to_string(unread.size()) +
                                 " left unread on the ring; requests " + Numbered(requests));
            }
        }
    }
    std::string text;
    for (const std::string& fault : faults)
        text += fault + "\n";
    EXPECT_TRUE(faults.empty()) << text;
}

// A fault on one request of the run, for each request in turn (a record is
// written at the same moment): the run may fail, but nothing is lost or
// stored twice, and a clean run afterwards stores what the logger holds.
enum class OneFault { BadChecksum, Silence, HangUp, BadChecksumFromThereOn };

void PrintTo(OneFault fault, std::ostream* out)
{
    const char* names[] = {"BadChecksum", "Silence", "HangUp", "BadChecksumFromThereOn"};
    *out << names[int(fault)];
}

class FaultOnEachRequest : public Races, public ::testing::WithParamInterface<OneFault> {};

TEST_P(FaultOnEachRequest, LosesNothingAndStoresNothingTwice)
{
    UseTestDatabase();
    TrackedRing(64, 4);
    const OneFault fault = GetParam();
    // A silent request costs its time-out: short ones during the faulty run.
    const unsigned timeoutMs = fault == OneFault::Silence ? 100 : DeviceTests::kTimeoutMs;
    bool faultOnTheCommand = false;
    bool faultAfterTheCommand = false;
    // The fault armed once request k was answered meets request k + 1.
    for (size_t k = FirstJournalRequest() - 1;; ++k) {
        Put(3);
        Strings requests;
        const auto event = [&](size_t count) {
            Put(1, count);
            switch (fault) {
            case OneFault::BadChecksum:
                logger_.Inject(Sim::Fault::BadChecksum, 1);
                break;
            case OneFault::Silence:
                logger_.Inject(Sim::Fault::Silence, 1);
                break;
            case OneFault::HangUp:
                logger_.Inject(Sim::Fault::HangUp, 1);
                break;
            case OneFault::BadChecksumFromThereOn:
                logger_.Inject(Sim::Fault::BadChecksum, Sim::Logger::kForever);
                break;
            }
        };
        const Ints storedBefore = StoredRecords();
        Linkora::StreamFactory::SetTimeouts(timeoutMs, 0);
        RunWith(
            k, event, [&] { return Archive(true); }, requests);
        Linkora::StreamFactory::SetTimeouts(DeviceTests::kTimeoutMs, 0);
        if (k >= requests.size())
            break;
        const auto command = std::find(requests.begin(), requests.end(), "W byte 4 1");
        if (command != requests.end()) {
            faultOnTheCommand |= k == size_t(command - requests.begin());
            faultAfterTheCommand |= k > size_t(command - requests.begin());
        }
        const std::string what = "a fault on request " + std::to_string(k + 1) + " (" + requests[k] + ")";
        SCOPED_TRACE(what);
        if (fault == OneFault::HangUp)
            logger_.Reconnect();
        CleanRun();
        ExpectNothingLost(what);
        ExpectNoneStoredAgain(storedBefore, what);
        EXPECT_EQ(StoredPosition(), DevicePosition());
        if (HasFailure()) {
            ADD_FAILURE() << Numbered(requests) << "\n" << ArchiverLog();
            return;
        }
    }
    EXPECT_TRUE(faultOnTheCommand);
    EXPECT_TRUE(faultAfterTheCommand);
}

INSTANTIATE_TEST_SUITE_P(Races, FaultOnEachRequest,
                         ::testing::Values(OneFault::BadChecksum, OneFault::Silence, OneFault::HangUp,
                                           OneFault::BadChecksumFromThereOn),
                         [](const ::testing::TestParamInfo<OneFault>& info) {
                             return ::testing::PrintToString(info.param);
                         });

// A stop asked for once request k was answered, for each k (a record is
// written at the same moment): no request follows, nothing read is stored
// when the stop came before the read ended, nothing is lost or stored twice.
TEST_F(Races, AStopAtAnyRequestLosesNothing)
{
    UseTestDatabase();
    TrackedRing(64, 4);
    std::ostringstream results;
    for (size_t k = FirstJournalRequest() - 1;; ++k) {
        Put(3);
        const Ints storedBefore = StoredRecords();
        std::atomic<bool> stop{false};
        Strings requests;
        const bool archived = RunWith(
            k,
            [&](size_t count) {
                Put(1, count);
                stop = true;
            },
            [&] { return archiver_->ArchiveDeviceUntilStopped(Object(kSN, true), stop); }, requests);
        if (!stop)
            break;
        const std::string what = "a stop once request " + std::to_string(k) + " (" + requests[k - 1] + ") was answered";
        SCOPED_TRACE(what);
        results << k << ":" << requests[k - 1] << "=" << (archived ? "true" : "false") << " ";
        EXPECT_EQ(requests.size(), k) << "no request after the stop: " << Numbered(requests);
        // The read's last request is a frame's: a stop at it or before gives
        // the read up.
        const bool framesBefore = std::any_of(requests.begin(), requests.end() - 1,
                                              [](const std::string& r) { return r.rfind("R page", 0) == 0; });
        const bool readEnded = framesBefore && requests.back().rfind("R page", 0) != 0;
        if (!readEnded) {
            EXPECT_EQ(StoredRecords(), storedBefore) << "a read given up stores nothing";
            EXPECT_FALSE(archived);
        }
        CleanRun();
        ExpectNothingLost(what);
        ExpectNoneStoredAgain(storedBefore, what);
        if (HasFailure()) {
            ADD_FAILURE() << Numbered(requests) << "\n" << ArchiverLog();
            return;
        }
    }
    std::cout << "results by the request the stop came at: " << results.str() << "\n";
}

// Another program (or the logger itself) clears the journal once request k
// was answered and the logger writes three records: what the archiver's own
// clear erases was stored, what is on the ring is stored by the next run, and
// nothing twice.
TEST_F(Races, AClearByAnotherAtAnyRequestLosesNothingOfOurs)
{
    UseTestDatabase();
    TrackedRing(64, 4);
    for (size_t k = FirstJournalRequest() - 1;; ++k) {
        Put(3);
        const Ints storedBefore = StoredRecords();
        Strings requests;
        RunWith(
            k,
            [&](size_t count) {
                ClearedByAnother();
                Put(3, count);
            },
            [&] { return Archive(true); }, requests);
        if (k > requests.size())
            break;
        const std::string what =
            "another's clear once request " + std::to_string(k) + " (" + requests[k - 1] + ") was answered";
        SCOPED_TRACE(what);
        CleanRun();
        // A new session that wrote as many records as the old one held once
        // the session number was read is taken for the old one, and its
        // records are read again by the next run (see
        // Journal.ANewSessionThatCatchesUpWhilePointersAreReadIsSeen): they are
        // found stored.
        ExpectNothingLost(what);
        ExpectNoneStoredAgain(storedBefore, what);
        if (HasFailure()) {
            ADD_FAILURE() << Numbered(requests) << "\n" << ArchiverLog();
            return;
        }
    }
}

// Another program clears the logger between two runs: before or after the old
// session lapped past the stored position, and the new session writes a few
// records or laps the ring. The whole ring is read: every record on the ring
// is stored, and none twice: those stored before that still lay in the flash
// are read again and found stored.
struct OtherClear {
    int oldSessionAfterRead;  // records the old session writes after the run
    int newSession;           // records the new one writes
    bool clearAfterRead;
    int readAgain;  // records stored before that the whole ring holds
};

void PrintTo(const OtherClear& c, std::ostream* out)
{
    *out << c.oldSessionAfterRead << " then cleared by another, " << c.newSession
         << (c.clearAfterRead ? ", cleared after reading" : "");
}

class ClearedByAnotherBetweenRuns : public Races, public ::testing::WithParamInterface<OtherClear> {};

TEST_P(ClearedByAnotherBetweenRuns, EveryRecordOnTheRingIsStored)
{
    const OtherClear& c = GetParam();
    UseTestDatabase();
    TrackedRing(64, 4);
    Put(10);
    ASSERT_TRUE(Archive(c.clearAfterRead)) << ArchiverLog();
    Put(c.oldSessionAfterRead);
    ClearedByAnother();
    Put(c.newSession);
    ASSERT_TRUE(Archive(c.clearAfterRead)) << ArchiverLog();
    CleanRun();
    ExpectNothingLost("");
    ExpectNoneTwice("");
    if (c.readAgain > 0) {
        EXPECT_TRUE(
            Logged("(Сообщение) - Записи таблицы IntTag устройства 4021, сохранённые ранее, не сохранены "
                   "повторно: " +
                   std::to_string(c.readAgain)))
            << ArchiverLog();
    }
}

INSTANTIATE_TEST_SUITE_P(Races, ClearedByAnotherBetweenRuns,
                         ::testing::Values(
                             // No lap: slots 3 to 9 still hold records stored before (10 to
                             // 13 the old session's unread ones); after the archiver's own
                             // clear, slots 4 to 9 still hold the records it cleared, which
                             // were stored before it cleared them.
                             OtherClear{0, 3, false, 7}, OtherClear{4, 3, false, 7}, OtherClear{4, 3, true, 6},
                             // The new session lapped: the whole ring, all of it new.
                             OtherClear{4, 20, false, 0}, OtherClear{4, 20, true, 0},
                             // The old session lapped past the stored position, then was cleared:
                             // the whole ring, whose slots 6 to 9 still hold records stored before
                             // (0 to 2 are the new session's, 3 to 5 and 10 to 15 the old one's
                             // unread). After the archiver's own clear the old session starts at
                             // the ring's start: nothing of it was stored.
                             OtherClear{12, 3, false, 4}, OtherClear{20, 3, true, 0}),
                         [](const ::testing::TestParamInfo<OtherClear>& info) {
                             return std::to_string(info.param.oldSessionAfterRead) + "_" +
                                    std::to_string(info.param.newSession) +
                                    (info.param.clearAfterRead ? "_Clearing" : "");
                         });

// Runs with and without clearing near the ends of the rotation count's range,
// the logger writing up to three rings' worth between them: every record on
// the ring when it is read is stored once.
class RotationNearTheEnds : public Races, public ::testing::WithParamInterface<int> {};

TEST_P(RotationNearTheEnds, EveryRecordOnTheRingIsStoredOnce)
{
    UseTestDatabase();
    TrackedRing(64, 4, 1, GetParam());
    std::mt19937 random(48);
    Ints expected;
    for (int run = 0; run < 40; ++run) {
        Put(int(random() % unsigned(3 * capacity_ + 1)));
        // What is on the ring and not stored yet, in the order written.
        for (int record : Missing(ledger_.OnRing(), expected))
            expected.push_back(record);
        const bool clear = random() % 2 == 0;
        ledger_.NewRun();
        ASSERT_TRUE(Archive(clear)) << "run " << run << "\n" << ArchiverLog();
        ASSERT_EQ(StoredRecords(), expected) << "run " << run << ", rotation " << ring_->RotationCount();
        ASSERT_EQ(StoredPosition(), DevicePosition()) << "run " << run;
    }
    if (GetParam() > 0) {
        EXPECT_LT(ring_->RotationCount(), 0) << "the count went past INT_MAX";
    }
}

INSTANTIATE_TEST_SUITE_P(Races, RotationNearTheEnds, ::testing::Values(INT_MAX - 3, -3, INT_MIN),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == INT_MIN ? std::string("IntMin")
                                    : info.param < 0      ? std::string("Negative")
                                                          : std::string("NearIntMax");
                         });

// A diesel group whose head is the ring's last record and whose parts come
// after the wrap, the archiver clearing after each read: the group is held
// back, the logger kept, and the next run stores it whole before it clears.
class DieselAcrossTheWrap : public Races, public ::testing::WithParamInterface<int> {};

TEST_P(DieselAcrossTheWrap, IsNotClearedAway)
{
    const int frameSize = GetParam();
    UseTestDatabase();
    TrackedRing(frameSize, 2);
    archiver_->SetSplitFrameRead(frameSize == 512);
    Put(capacity_ - 1);
    ring_->Append(Sim::DieselHead(kRecordTime, 2, 1, 10, 20));
    ASSERT_TRUE(Archive(true)) << ArchiverLog();
    EXPECT_EQ(ring_->Session(), 1) << "not cleared";
    ring_->Append(Sim::DieselPart1(kRecordTime, 30, 31, 32, 33, 34, 35));
    const int16_t thermocouples[5] = {21, 22, 23, 24, 25};
    ring_->Append(Sim::DieselPart2(kRecordTime, thermocouples));
    ASSERT_EQ(ring_->RotationCount(), 1);
    Put(1);
    ASSERT_TRUE(Archive(true)) << ArchiverLog();
    EXPECT_EQ(ring_->Session(), 2) << "cleared once all was stored";
    EXPECT_EQ(Direct().Integer("select count(*) from Diesel where Device = 4021"), 1);
    EXPECT_EQ(Direct().Integer("select FuelLevel + Thermopair5 from Diesel where Device = 4021"), 34 + 25);
    EXPECT_EQ(StoredRecords(), Written());
}

INSTANTIATE_TEST_SUITE_P(Races, DieselAcrossTheWrap, ::testing::Values(64, 512),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Frames" + std::to_string(info.param);
                         });

// A logger replaced by a new one at the same address, session 1 and rotation
// count 0 like the old one's, which was never cleared: the stored position
// (20, 0, 1) lies past the new logger's write pointer (10). Within a lap the
// pointer never goes back, so the ring is read from its start, and the clear
// erases only what was stored.
TEST_F(Races, AWritePointerBehindTheStoredPositionIsNotClearedUnread)
{
    UseTestDatabase();
    Direct().Execute("insert into JournalParam(Device, FramePtr, RotationCount, SessionID) values(4021, 20, 0, 1)");
    TrackedRing(64, 8);
    Put(10);
    ASSERT_TRUE(Archive(true)) << ArchiverLog();
    EXPECT_EQ(StoredRecords(), Range(0, 10));
    EXPECT_EQ(Missing(ledger_.ErasedByArchiver(), StoredRecords()), Ints()) << "erased by the clear, never stored";
}

}  // namespace
}  // namespace ArchiverTests
