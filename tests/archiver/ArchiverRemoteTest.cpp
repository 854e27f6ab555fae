#include "tests/archiver/ArchiverRemoteTest.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <set>
#include <thread>

#include "common/TimeWord.h"
#include "database/CancelOperations.h"
#include "tests/archiver/RingLedger.h"

#include "tests/servers/common/TransactionFaults.h"
#include "tests/support/StoredPosition.h"

namespace ArchiverTests {

namespace {

// Every file of the folder tree, concatenated.
std::string AllFiles(const std::string& folder)
{
    std::string all;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return all;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "/" + name;
        all += entry->d_type == DT_DIR ? AllFiles(path) : TestSupport::ReadFile(path);
    }
    closedir(dir);
    return all;
}

// The numbers of the integer tag records of `sn` that the service returns,
// in ascending order. The service sends them in time order, and every record
// here has the same time: among them the database keeps no order (a row
// stored later may take the place of one removed earlier, once the database
// frees it, whenever that is).
Ints StoredThrough(Vaultra::IDatabase* db, int sn)
{
    std::vector<CommonData::IntTag> stored;
    Vaultra::IDatabase::Collisions collisions;
    EXPECT_TRUE(db->GetIntTagList(sn, 1, stored, nullptr, nullptr, false, collisions));
    Ints numbers;
    for (const CommonData::IntTag& tag : stored)
        numbers.push_back(tag.Value);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// The read position of `sn` as the service returns it.
Position StoredPositionThrough(Vaultra::IDatabase* db, int sn)
{
    return Position{TestSupport::StoredFramePtr(db, sn), TestSupport::StoredRotationCount(db, sn),
                    TestSupport::StoredSessionID(db, sn)};
}

// kRecordTime as stored.
CommonData::DateTime RecordTime()
{
    CommonData::DateTime time;
    time.year = 2022;
    time.month = 3;
    time.day = 4;
    time.hour = 5;
    time.minute = 6;
    time.second = 7;
    return time;
}

// The numbered records as a run stores them.
std::vector<CommonData::IntTag> AsStored(const Ints& numbers)
{
    std::vector<CommonData::IntTag> tags;
    for (int n : numbers) {
        CommonData::IntTag tag;
        tag.Time = RecordTime();
        tag.Number = 1;
        tag.Value = n;
        tags.push_back(tag);
    }
    return tags;
}

// What each slot of a ring held since the series began, and when: the record
// (-1 erased) from a time on. Times count the logger's requests: request n is
// answered at n, and what the logger writes after it at n + 0.5.
class SlotHistory {
public:
    explicit SlotHistory(uint32_t slots) : slots_(slots, {{0.0, -1}}) {}
    void Wrote(uint32_t slot, int record, double time) { slots_[slot].push_back({time, record}); }
    void Erased(double time)
    {
        for (auto& slot : slots_)
            slot.push_back({time, -1});
    }
    // The record in `slot` when request `time` was answered; -1 for none.
    int At(uint32_t slot, double time) const
    {
        int record = -1;
        for (const auto& entry : slots_[slot]) {
            if (entry.first < time)
                record = entry.second;
        }
        return record;
    }
    uint32_t Slots() const { return uint32_t(slots_.size()); }

private:
    std::vector<std::vector<std::pair<double, int>>> slots_;
};

// The slots a request of `brief` (Sim::Request::Brief) read off the data
// flash: [first, end).
bool FlashRead(const std::string& brief, uint32_t& first, uint32_t& end)
{
    const std::pair<const char*, uint32_t> pages[] = {
        {"R page16 ", 16}, {"R page64 ", 64}, {"R page512 ", 512}, {"R page1024 ", 1024}};
    for (const auto& page : pages) {
        const std::string prefix = page.first;
        if (brief.compare(0, prefix.size(), prefix) != 0)
            continue;
        const uint32_t tag = uint32_t(std::stoul(brief.substr(prefix.size()), nullptr, 16));
        if (tag < Sim::kFlashBase)
            return false;
        const uint64_t offset = uint64_t(tag - Sim::kFlashBase) * page.second;
        first = uint32_t(offset / Sim::kRecordSize);
        end = uint32_t((offset + page.second) / Sim::kRecordSize);
        return true;
    }
    return false;
}

// The requests that end a reading of the logger's pointers: the write
// pointer read again after the rotation count and session, twice each
// (write pointer, rotation count and session are the sim's int tags 1, 5, 11).
// An attempt whose values do not agree is followed at once by another, and
// the reader takes the last: of attempts back to back only the last is kept.
std::vector<size_t> PointerReadings(const Strings& requests)
{
    static const char* const kReading[] = {"R int 1", "R int 5", "R int 11", "R int 5", "R int 11", "R int 1"};
    const size_t length = std::size(kReading);
    const auto endsAReading = [&](size_t i) {
        if (i + 1 < length)
            return false;
        for (size_t k = 0; k < length; ++k) {
            if (requests[i + 1 - length + k] != kReading[k])
                return false;
        }
        return true;
    };
    std::vector<size_t> readings;
    for (size_t i = 0; i < requests.size(); ++i) {
        if (!endsAReading(i))
            continue;
        if (!readings.empty() && readings.back() + length == i)
            readings.back() = i;
        else
            readings.push_back(i);
    }
    return readings;
}

bool HasDevice(Vaultra::IDatabase* db, int sn)
{
    std::vector<CommonData::Device> devices;
    EXPECT_TRUE(db->GetDeviceList(devices));
    return std::any_of(devices.begin(), devices.end(), [sn](const CommonData::Device& d) { return d.SN == sn; });
}

}  // namespace

void ArchiverRemoteTest::ArchiveTwiceThrough(int connectionType, const std::string& server, int port)
{
    ASSERT_NE(db_.Get(), nullptr) << VaultraLog();
    db_->RemoveDevice(kSN);
    ASSERT_TRUE(db_->AddDevice(Object())) << VaultraLog();
    UseService(connectionType, server, port);
    DatabaseSettings settings;
    ASSERT_TRUE(archiver_->GetParams(settings));
    AddRing(64, 4);
    Write(5);
    ASSERT_TRUE(Archive()) << ArchiverLog() << VaultraLog();
    ASSERT_TRUE(Archive()) << ArchiverLog();

    EXPECT_EQ(StoredThrough(db_, kSN), Range(0, 5));
    EXPECT_EQ(TestSupport::StoredSessionID(db_, kSN), DevicePosition().sessionID);
    EXPECT_EQ(TestSupport::StoredFramePtr(db_, kSN), DevicePosition().framePtr);

    // The default password of the settings never reaches a log.
    EXPECT_EQ(AllFiles(folder_.Path()).find(settings.password), std::string::npos);
    db_->RemoveDevice(kSN);
}

void ArchiverRemoteTest::UseService(int connectionType, const std::string& server, int port)
{
    DatabaseSettings settings;
    ASSERT_TRUE(archiver_->GetParams(settings));
    settings.connectionType = connectionType;
    settings.server = server;
    settings.port = port;
    ASSERT_TRUE(archiver_->SetParams(settings));
}

void ArchiverRemoteTest::ExpectAFailedTransactionToKeepEverything(int sn, const char* archiverError, int connectionType,
                                                                  const std::string& server, int port)
{
    ASSERT_NE(db_.Get(), nullptr) << VaultraLog();
    db_->RemoveDevice(sn);
    ASSERT_TRUE(db_->AddDevice(Object(sn))) << VaultraLog();
    UseService(connectionType, server, port);
    AddRing(64, 4, sn);
    Write(5, sn);

    EXPECT_FALSE(Archive(true, sn)) << ArchiverLog();
    EXPECT_TRUE(Logged(archiverError)) << ArchiverLog();
    EXPECT_TRUE(StoredThrough(db_, sn).empty());
    EXPECT_EQ(TestSupport::StoredFramePtr(db_, sn), 0);
    EXPECT_EQ(TestSupport::StoredSessionID(db_, sn), 0);
    EXPECT_FALSE(LoggerCleared()) << "the logger was cleared";
    db_->RemoveDevice(sn);
}

void ArchiverRemoteTest::ExpectEachServiceFaultToStoreEveryRecordOnce(int connectionType, const std::string& server,
                                                                      int port)
{
    ASSERT_NE(db_.Get(), nullptr) << VaultraLog();
    UseService(connectionType, server, port);
    struct Case {
        int sn;
        bool archived;
    };
    const Case cases[] = {
        {TestServices::FailFramePtrReadSN, false},
        {TestServices::FailRotationReadSN, false},
        {TestServices::FailSessionReadSN, false},
        {TestServices::LoseStartReplySN, false},
        {TestServices::LoseCommitReplySN, true},
        // The service's transaction may still be open, with the position
        // written in it: read back inside it, that would pass for stored.
        {TestServices::LoseRollbackSN, false},
        {TestServices::LoseCommitRequestSN, false},
        // A commit answered done that kept nothing.
        {TestServices::FakeCommitSN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("device " + std::to_string(c.sn));
        db_->RemoveDevice(c.sn);
        ASSERT_TRUE(db_->AddDevice(Object(c.sn))) << VaultraLog();
        AddRing(64, 4, c.sn);
        // Records stored by an earlier run, with their position.
        Write(5, c.sn);
        ASSERT_TRUE(db_->AddIntTagList(c.sn, AsStored(Written(c.sn))));
        const Position stored = DevicePosition(c.sn);
        db_->SetFramePtr(c.sn, stored.framePtr);
        db_->SetRotationCount(c.sn, stored.rotationCount);
        db_->SetSessionID(c.sn, stored.sessionID);
        Write(4, c.sn);
        logger_.ClearLog();

        EXPECT_EQ(Archive(true, c.sn), c.archived) << ArchiverLog();
        const bool cleared = LoggerCleared();
        if (c.archived) {
            EXPECT_EQ(StoredThrough(db_, c.sn), Written(c.sn));
            EXPECT_TRUE(cleared);
        } else {
            EXPECT_EQ(StoredThrough(db_, c.sn), Range(0, 5)) << "nothing stored, nothing doubled";
            EXPECT_EQ(TestSupport::StoredFramePtr(db_, c.sn), stored.framePtr);
            EXPECT_FALSE(cleared) << "the logger was cleared";
        }
        EXPECT_TRUE(Archive(true, c.sn)) << "the next run\n" << ArchiverLog();
        EXPECT_EQ(StoredThrough(db_, c.sn), Written(c.sn)) << "every record once";
        db_->RemoveDevice(c.sn);
    }
}

void ArchiverRemoteTest::StartAfterAnEarlierRun(int sn, int connectionType, const std::string& server, int port,
                                                int records, Position& stored)
{
    ASSERT_NE(db_.Get(), nullptr) << VaultraLog();
    db_->RemoveDevice(sn);
    ASSERT_TRUE(db_->AddDevice(Object(sn))) << VaultraLog();
    UseService(connectionType, server, port);
    AddRing(64, 16, sn);
    Write(records, sn);
    ASSERT_TRUE(db_->AddIntTagList(sn, AsStored(Written(sn))));
    stored = DevicePosition(sn);
    db_->SetFramePtr(sn, stored.framePtr);
    db_->SetRotationCount(sn, stored.rotationCount);
    db_->SetSessionID(sn, stored.sessionID);
}

void ArchiverRemoteTest::ExpectAWriteLandedAfterTheRollbackToLoseNothing(int sn, int connectionType,
                                                                         const std::string& server, int port)
{
    Position stored;
    StartAfterAnEarlierRun(sn, connectionType, server, port, 10, stored);
    if (HasFatalFailure())
        return;
    Write(24, sn);
    EXPECT_FALSE(Archive(true, sn)) << ArchiverLog();
    EXPECT_FALSE(LoggerCleared()) << "the logger was cleared";
    if (sn == TestServices::LatePositionSN) {
        ASSERT_EQ(StoredPositionThrough(db_, sn).framePtr, DevicePosition(sn).framePtr) << "no position landed";
        ASSERT_EQ(StoredThrough(db_, sn), Range(0, 10));
    } else {
        ASSERT_EQ(StoredPositionThrough(db_, sn), stored);
        ASSERT_EQ(StoredThrough(db_, sn), Written(sn)) << "no records landed";
    }

    RestartArchiver();
    Write(3, sn);
    logger_.ClearLog();
    EXPECT_TRUE(Archive(true, sn)) << ArchiverLog();
    EXPECT_EQ(StoredThrough(db_, sn), Written(sn)) << "every record once";
    EXPECT_TRUE(LoggerCleared()) << "the logger was not cleared";
    // Cleared: the next read starts where the cleared journal does.
    EXPECT_EQ(StoredPositionThrough(db_, sn), DevicePosition(sn));
    db_->RemoveDevice(sn);
}

void ArchiverRemoteTest::ExpectALostWriteOfTheHeldFramePointerToLoseNothing(int connectionType,
                                                                            const std::string& server, int port)
{
    const int sn = TestServices::LatePositionSN;
    // An earlier run's position 40 records into the ring; adding the device
    // arms the late write.
    Position stored;
    StartAfterAnEarlierRun(sn, connectionType, server, port, 40, stored);
    if (HasFatalFailure())
        return;
    // A whole lap: the same frame pointer, one wrap on. The run's write of it
    // loses its reply: whether that run stores or not, the next one reads on.
    Write(64, sn);
    Archive(false, sn);
    EXPECT_TRUE(Archive(false, sn)) << ArchiverLog();
    Write(30, sn);
    EXPECT_TRUE(Archive(false, sn)) << ArchiverLog();
    // A rollback on the service: a write it kept lands now.
    ASSERT_TRUE(db_->StartTransaction());
    db_->RollbackTransaction();
    EXPECT_EQ(StoredPositionThrough(db_, sn), DevicePosition(sn)) << "an old frame pointer landed";

    Write(40, sn);
    EXPECT_TRUE(Archive(false, sn)) << ArchiverLog();
    const Ints storedNow = StoredThrough(db_, sn);
    EXPECT_EQ(Twice(storedNow), Ints()) << "stored twice";
    EXPECT_EQ(Missing(Written(sn), storedNow), Ints()) << "not stored";
    db_->RemoveDevice(sn);
}

void ArchiverRemoteTest::ExpectALostStartReplyToLeaveNoTransactionOpen()
{
    ASSERT_NE(db_.Get(), nullptr) << VaultraLog();
    const int other = kSN;
    db_->RemoveDevice(other);
    db_->RemoveDevice(TestServices::LoseStartReplySN);
    ASSERT_TRUE(db_->AddDevice(Object(TestServices::LoseStartReplySN))) << VaultraLog();
    EXPECT_FALSE(db_->StartTransaction()) << "the reply was lost";
    // Outside any transaction: stored at once, whatever the next transaction does.
    ASSERT_TRUE(db_->AddDevice(Object(other)));
    ASSERT_TRUE(db_->StartTransaction());
    db_->RollbackTransaction();
    EXPECT_TRUE(HasDevice(db_, other)) << "the device joined the service's transaction left open";
    db_->RemoveDevice(other);
    db_->RemoveDevice(TestServices::LoseStartReplySN);
}

void ArchiverRemoteTest::ExpectARefusedRollbackToSettleWhatWasOwed(int connectionType, const std::string& server,
                                                                   int port, const std::function<void()>& restart)
{
    ASSERT_NE(db_.Get(), nullptr) << VaultraLog();
    const int sn = TestServices::EndOnCommitSN;
    ASSERT_TRUE(db_->AddDevice(Object(sn))) << VaultraLog();
    UseService(connectionType, server, port);
    AddRing(64, 4, sn);
    Write(5, sn);
    EXPECT_FALSE(Archive(true, sn)) << "the service ended in the commit\n" << ArchiverLog();
    EXPECT_NE(VaultraLog().find("Невозможно откатить транзакцию: сервис не ответил"), std::string::npos)
        << VaultraLog();

    restart();
    logger_.ClearLog();
    EXPECT_TRUE(Archive(true, sn)) << ArchiverLog() << VaultraLog();
    EXPECT_EQ(StoredThrough(db_, sn), Written(sn)) << "every record once";
    // The logger was cleared: the next read starts where the cleared journal does.
    EXPECT_EQ(StoredPositionThrough(db_, sn), DevicePosition(sn));
    EXPECT_TRUE(LoggerCleared()) << "the logger was not cleared";
    EXPECT_NE(VaultraLog().find("Сервис отклонил откат транзакции: открытой транзакции у сервиса нет"),
              std::string::npos)
        << VaultraLog();
}

void ArchiverRemoteTest::ExpectCutRunsToStoreEveryRecordOnce(int connectionType, const std::string& server, int port,
                                                             int runs)
{
    ASSERT_NE(db_.Get(), nullptr) << VaultraLog();
    db_->RemoveDevice(kSN);
    ASSERT_TRUE(db_->AddDevice(Object())) << VaultraLog();
    UseService(connectionType, server, port);
    if (const char* asked = std::getenv("NORVATH_CUT_RUNS"))
        runs = std::atoi(asked);
    const char* seedAsked = std::getenv("NORVATH_CUT_RUNS_SEED");
    const unsigned seed =
        seedAsked ? static_cast<unsigned>(std::strtoul(seedAsked, nullptr, 10)) : std::random_device()();
    std::cout << "cut runs: " << runs << ", seed " << seed << std::endl;
    std::mt19937 random(seed);
    const int perRun = 8;
    AddRing(64, 16);
    // How long a whole run takes: the cancels fall anywhere in it.
    Write(perRun);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Archive()) << ArchiverLog() << VaultraLog();
    const long whole =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    std::uniform_int_distribution<long> cutAt(0, whole);
    int cut = 0;
    int cleanFailed = 0;
    for (int run = 0; run < runs; ++run) {
        Write(perRun);
        const long at = cutAt(random);
        std::thread canceller([at] {
            std::this_thread::sleep_for(std::chrono::microseconds(at));
            Vaultra::CancelRemoteOperations();
        });
        if (!Archive())
            ++cut;
        canceller.join();
        if (!Archive()) {
            ++cleanFailed;
            EXPECT_TRUE(Archive()) << "the run after a failed clean run, run " << run << "\n" << ArchiverLog();
        }
    }
    const Ints stored = StoredThrough(db_, kSN);
    EXPECT_EQ(Twice(stored), Ints()) << "stored twice; " << cut << " of " << runs << " runs cut";
    EXPECT_EQ(Missing(Written(), stored), Ints()) << "not stored";
    EXPECT_EQ(stored.size(), Written().size());
    EXPECT_EQ(cleanFailed, 0) << "clean runs that failed";
    std::cout << cut << " of " << runs << " runs cut, " << Twice(stored).size() << " records stored twice" << std::endl;
    db_->RemoveDevice(kSN);
}

void ArchiverRemoteTest::ExpectALiveSeriesToLoseNothing(int sn, int connectionType, const std::string& server, int port,
                                                        int rounds)
{
    ASSERT_NE(db_.Get(), nullptr) << VaultraLog();
    timedRecords_ = true;
    db_->RemoveDevice(sn);
    ASSERT_TRUE(db_->AddDevice(Object(sn))) << VaultraLog();
    UseService(connectionType, server, port);
    // One fixed series unless another is asked for, so that every run of the
    // suite tries the same shapes and a loss it finds is found again.
    const char* seedAsked = std::getenv("NORVATH_LIVE_SEED");
    const unsigned seed = seedAsked ? static_cast<unsigned>(std::strtoul(seedAsked, nullptr, 10)) : 5u;
    std::cout << "live series of device " << sn << ": " << rounds << " runs, seed " << seed << std::endl;
    std::mt19937 random(seed);
    const auto chance = [&random](int percent) { return int(random() % 100) < percent; };

    Sim::JournalRing& ring = AddRing(64, 8, sn);
    SlotHistory slots(ring.Capacity());
    Ledger ledger;
    double base = 0;   // the requests of the runs before
    size_t inRun = 0;  // the request of the run answered last; 0 between runs
    std::mutex timeLock;
    std::vector<size_t> writtenAt;  // the request of the run each record was written after (0: before it)
    // The archiver's clear, accounted for; on the logger's thread.
    logger_.AddDevice(uint32_t(sn)).OnWrite(Sim::Type::Byte, 4, [&](Sim::Device&, const Sim::Bytes& value) {
        if (value.empty() || value[0] != 1)
            return;
        ledger.Cleared(true, logger_.RequestCount());
        ring.StartSession();
    });
    const auto put = [&](int count) {
        std::lock_guard<std::mutex> lock(timeLock);
        for (int i = 0; i < count; ++i) {
            const uint32_t slot = ring.WritePosition();
            Write(1, sn);
            slots.Wrote(slot, Written(sn).back(), base + double(inRun) + 0.5);
            writtenAt.push_back(inRun);
            ledger.Written(Written(sn).back(), slot, inRun);
        }
    };
    // The restarts that show themselves: a new session, or the count set anew.
    const Sim::Restart restarts[] = {{false, true, false}, {false, false, true}, {false, true, true},
                                     {true, true, false},  {true, false, true},  {true, true, true}};
    std::set<int> reached;
    int failed = 0;
    const auto run = [&](bool clearAfterRead, int pace, int burstAt, int burst) {
        ledger.NewRun();
        logger_.ClearLog();
        writtenAt.clear();
        int writes = 0;
        logger_.OnRequestLogged([&](size_t count) {
            {
                std::lock_guard<std::mutex> lock(timeLock);
                inRun = count;
            }
            if ((pace > 0 && count % size_t(pace) == 0 && writes < 48) || int(count) == burstAt) {
                const int n = int(count) == burstAt ? burst : 1;
                writes += n;
                put(n);
            }
        });
        const bool stored = Archive(clearAfterRead, sn);
        logger_.OnRequestLogged(nullptr);
        const Strings requests = logger_.Requests();
        if (stored) {
            // A slot read is told from one the logger wrote after the read
            // began by the next reading of the pointers; once the logger wrote
            // a ring's worth since the read's first reading, its pointers
            // cannot tell how far it went, and the slots read since the
            // reading before are left out as written over.
            const std::vector<size_t> readings = PointerReadings(requests);
            const auto writtenBetween = [&](size_t from, size_t to) {
                // What is written after the run's request n (counted from 1)
                // comes after the answer to request index n - 1.
                return size_t(std::count_if(writtenAt.begin(), writtenAt.end(),
                                            [&](size_t at) { return at > from && at <= to; }));
            };
            for (size_t i = 0; i < requests.size(); ++i) {
                uint32_t first = 0;
                uint32_t end = 0;
                if (!FlashRead(requests[i], first, end))
                    continue;
                const auto next = std::upper_bound(readings.begin(), readings.end(), i);
                if (readings.empty() || next == readings.end() ||
                    writtenBetween(readings.front(), *next) >= slots.Slots())
                    continue;
                // Records written since the run began may be left to the next
                // run: only those held before count.
                for (uint32_t slot = first; slot < end && slot < slots.Slots(); ++slot) {
                    const int record = slots.At(slot, base + double(i + 1));
                    if (record >= 0 && record == slots.At(slot, base + 0.75))
                        reached.insert(record);
                }
            }
        }
        std::lock_guard<std::mutex> lock(timeLock);
        base += double(requests.size());
        inRun = 0;
        return stored;
    };

    for (int round = 0; round < rounds; ++round) {
        if (round % 3 == 1)
            db_->EditDevice(Object(sn));  // arms the late write again
        put(int(random() % 12));
        if (round % 4 == 3) {
            std::lock_guard<std::mutex> lock(timeLock);
            const Sim::Restart& restart = restarts[(round / 4) % std::size(restarts)];
            ring.RestartJournal(restart);
            if (restart.erase)
                slots.Erased(base + 0.5);
            ledger.Cleared(false, 0);
        }
        put(int(random() % 6));
        const int paces[] = {0, 1, 4};
        const int pace = paces[random() % 3];
        const bool withBurst = chance(40);
        if (!run(chance(50), pace, withBurst ? int(1 + random() % 40) : -1, int(1 + random() % 24))) {
            ++failed;
            RestartArchiver();
        }
    }
    for (int clean = 0; clean < 2; ++clean)
        EXPECT_TRUE(run(false, 0, -1, 0)) << "a clean run\n" << ArchiverLog();

    std::vector<CommonData::IntTag> rows;
    Vaultra::IDatabase::Collisions collisions;
    ASSERT_TRUE(db_->GetIntTagList(sn, -1, rows, nullptr, nullptr, false, collisions)) << VaultraLog();
    Ints stored;
    Ints broken;
    for (const CommonData::IntTag& row : rows) {
        stored.push_back(row.Value);
        if (row.Number != 1 || !(row.Time == CommonData::UnpackTimeWord(RecordTimeOf(row.Value))))
            broken.push_back(row.Value);
    }
    std::sort(stored.begin(), stored.end());
    const Ints reachedOnes(reached.begin(), reached.end());
    EXPECT_EQ(Twice(stored), Ints()) << "stored twice";
    EXPECT_EQ(broken, Ints()) << "stored otherwise than written";
    EXPECT_EQ(Missing(reachedOnes, stored), Ints()) << "read by a run that stored, never stored";
    EXPECT_EQ(Missing(ledger.ErasedByArchiver(), stored), Ints()) << "erased by the archiver's clear, never stored";
    EXPECT_EQ(Missing(ledger.OnRing(), stored), Ints()) << "on the ring, never stored";
    std::cout << Written(sn).size() << " records written, " << reached.size() << " reached by a read, " << stored.size()
              << " stored; " << failed << " of " << rounds << " runs failed" << std::endl;
    db_->RemoveDevice(sn);
}

Ints ArchiverRemoteTest::StoredOnService(int sn)
{
    return StoredThrough(db_, sn);
}

std::string ArchiverRemoteTest::ServerFolder(const char* name)
{
    chmod(folder_.Path().c_str(), 0755);
    const std::string folder = folder_.File(name);
    mkdir(folder.c_str(), 0755);
    return folder;
}

}  // namespace ArchiverTests
