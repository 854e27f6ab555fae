// The main road end to end: a logger's journal on a pseudo-terminal, the
// archiver, a Firebird database. Whatever the line or the database does, once
// one more clean run is through, the database holds every record the logger
// wrote exactly once, oldest first, and the stored read position is the
// device's.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>

#include "tests/archiver/ArchiverFixture.h"
#include "tests/support/BlockedThread.h"

namespace ArchiverTests {
namespace {

using Sim::Type;

// Collects the progress the archiver passes on.
class ProgressLog : public ProgressCallbackImpl {
public:
    void OnProgress(int current, int total) override { steps.emplace_back(current, total); }
    std::vector<std::pair<int, int>> steps;
};

struct Geometry {
    int frameSize;
    int frameCount;
    bool splitFrames;
};

void PrintTo(const Geometry& geometry, std::ostream* out)
{
    *out << geometry.frameCount << " frames of " << geometry.frameSize
         << (geometry.splitFrames ? " read in pieces" : " read whole");
}

class RingWalk : public ArchiverTest, public ::testing::WithParamInterface<Geometry> {
protected:
    // Archives and compares the database with the logger: after a clear the
    // stored position is where the cleared journal starts.
    void ArchiveAndCompare(const Ints& expected, bool clearAfterRead = false)
    {
        ASSERT_TRUE(Archive(clearAfterRead)) << ArchiverLog();
        EXPECT_EQ(StoredRecords(), expected);
        EXPECT_EQ(StoredPosition(), DevicePosition());
    }
};

TEST_P(RingWalk, EveryRingModeStoresEachRecordOnce)
{
    UseTestDatabase();
    archiver_->SetSplitFrameRead(GetParam().splitFrames);
    Sim::JournalRing& ring = AddRing(GetParam().frameSize, GetParam().frameCount);
    const int capacity = int(ring.Capacity());

    {
        SCOPED_TRACE("an empty journal: only the position is stored");
        ArchiveAndCompare({});
        EXPECT_EQ(StoredPosition(), (Position{0, 0, 1}));
    }
    {
        SCOPED_TRACE("first records");
        Write(10);
        ArchiveAndCompare(Written());
    }
    {
        SCOPED_TRACE("up to the very end of the ring");
        Write(capacity - 10);
        ArchiveAndCompare(Written());
        EXPECT_EQ(StoredPosition().framePtr, capacity);
    }
    {
        SCOPED_TRACE("nothing new");
        ArchiveAndCompare(Written());
    }
    {
        SCOPED_TRACE("wrapped from the end");
        Write(5);
        ArchiveAndCompare(Written());
    }
    {
        SCOPED_TRACE("exactly one whole ring since the last read");
        Write(capacity);
        ArchiveAndCompare(Written());
    }
    {
        SCOPED_TRACE("overrun: the oldest new records are gone, the ring is read whole");
        Ints before = StoredRecords();
        Write(capacity + 8);
        Ints expected = before;
        Ints survivors = Last(Written(), size_t(capacity));
        expected.insert(expected.end(), survivors.begin(), survivors.end());
        ArchiveAndCompare(expected);
    }
    Ints stored = StoredRecords();
    {
        SCOPED_TRACE("the device started a new session on its own");
        ring.StartSession();
        Write(3);
        // The whole ring: what the old session left in the flash comes again
        // and is found stored.
        stored = Join(stored, Last(Written(), 3));
        ArchiveAndCompare(stored);
    }
    {
        SCOPED_TRACE("cleared after reading, then new records");
        Write(2);
        stored.insert(stored.end(), Written().end() - 2, Written().end());
        ArchiveAndCompare(stored, true);
        EXPECT_EQ(ring.ReadPosition(), 0u);
        Write(4);
        stored.insert(stored.end(), Written().end() - 4, Written().end());
        ArchiveAndCompare(stored);
    }
    {
        SCOPED_TRACE("cleared after reading, then the new session laps the ring past the old position");
        Write(3);
        stored.insert(stored.end(), Written().end() - 3, Written().end());
        ArchiveAndCompare(stored, true);
        Write(capacity + 2);
        Ints survivors = Last(Written(), size_t(capacity));
        stored.insert(stored.end(), survivors.begin(), survivors.end());
        ArchiveAndCompare(stored);
    }
}

INSTANTIATE_TEST_SUITE_P(Archiver, RingWalk,
                         ::testing::Values(Geometry{64, 8, false}, Geometry{512, 2, true},
                                           Geometry{1024, 1, false}));

class ArchiveJournal : public ArchiverTest {};

TEST_F(ArchiveJournal, ClearsAfterReadingWithTheExactWrites)
{
    UseTestDatabase();
    Sim::Device& device = AddDevice(kSN);
    device.SetInt(40, 0);   // fuel flow
    device.SetInt(278, 3);  // three channels
    AddRing(64, 4);
    Write(6);
    ASSERT_TRUE(Archive(true)) << ArchiverLog();
    Strings requests = logger_.Requests();
    Strings tail(requests.end() - 10, requests.end());
    EXPECT_EQ(tail, Strings({"W byte 4 1", "R int 5", "R int 11", "R int 278", "W byte 9 0", "W byte 4 0", "W byte 9 1",
                             "W byte 4 0", "W byte 9 2", "W byte 4 0"}));
    EXPECT_TRUE(Logged("(Сообщение) - Очистка журнала устройства 4021"));

    // A channel count beyond what the selector can name is capped.
    device.SetInt(278, 1000000);
    Write(1);
    logger_.ClearLog();
    ASSERT_TRUE(Archive(true)) << ArchiverLog();
    requests = logger_.Requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "W byte 4 0"), 256);
    EXPECT_EQ(StoredRecords(), Written());
}

TEST_F(ArchiveJournal, WithoutFuelFlowOnlyTheJournalIsCleared)
{
    UseTestDatabase();
    AddRing(64, 4);
    Write(6);
    ASSERT_TRUE(Archive(true)) << ArchiverLog();
    Strings requests = logger_.Requests();
    EXPECT_EQ(Strings(requests.end() - 3, requests.end()), Strings({"W byte 4 1", "R int 5", "R int 11"}));
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "W byte 4 1"), 1);

    // Without the flag nothing is written to the logger.
    Write(2);
    logger_.ClearLog();
    ASSERT_TRUE(Archive(false)) << ArchiverLog();
    for (const std::string& request : logger_.Requests())
        EXPECT_EQ(request.rfind("W ", 0), std::string::npos) << request;
    EXPECT_EQ(StoredRecords(), Written());
}

TEST_F(ArchiveJournal, RelaysTheJournalsProgress)
{
    UseTestDatabase();
    AddRing(64, 8);
    Write(20);  // frames 0 to 4
    ProgressLog log;
    archiver_->Connect(&log);
    ASSERT_TRUE(Archive()) << ArchiverLog();
    // A logger never read: the whole ring, from frame 5 past the write
    // pointer, which is erased: nothing older lies there, and frames 6 and 7
    // are not read.
    using Steps = std::vector<std::pair<int, int>>;
    EXPECT_EQ(log.steps, Steps({{0, 2}, {0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    archiver_->Disconnect(&log);
    Write(8);
    ASSERT_TRUE(Archive()) << ArchiverLog();
    EXPECT_EQ(log.steps.size(), 6u);
}

// Asks for a stop when the journal is about to read its third frame.
class StopAtThirdFrame : public ProgressCallbackImpl {
public:
    explicit StopAtThirdFrame(std::atomic<bool>& stop) : stop_(stop) {}
    void OnProgress(int current, int) override
    {
        if (current == 2)
            stop_ = true;
    }

private:
    std::atomic<bool>& stop_;
};

TEST_F(ArchiveJournal, AReadStoppedBetweenFramesStoresAndClearsNothing)
{
    UseTestDatabase();
    AddRing(64, 8);
    Write(6);
    ASSERT_TRUE(Archive()) << ArchiverLog();
    const Ints stored = StoredRecords();
    const Position position = StoredPosition();

    Write(20);
    logger_.ClearLog();
    std::atomic<bool> stop{false};
    StopAtThirdFrame stopper(stop);
    archiver_->Connect(&stopper);
    EXPECT_FALSE(archiver_->ArchiveDeviceUntilStopped(Object(kSN, true), stop));
    archiver_->Disconnect(&stopper);
    Strings requests = logger_.Requests();
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [](const std::string& request) { return request.rfind("R page", 0) == 0; }),
              2)
        << "the read ends at the next frame";
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "W byte 4 1"), 0) << "the logger is not cleared";
    EXPECT_EQ(StoredRecords(), stored);
    EXPECT_EQ(StoredPosition(), position);

    // Asked to stop before it began, nothing is asked of the logger.
    logger_.ClearLog();
    EXPECT_FALSE(archiver_->ArchiveDeviceUntilStopped(Object(), stop));
    EXPECT_EQ(logger_.RequestCount(), 0u);

    ASSERT_TRUE(Archive(true)) << ArchiverLog();
    EXPECT_EQ(StoredRecords(), Written());
}

// The logger falls silent for good while the archiver probes it, and the
// read is stopped: the probe ends after the attempt in progress.
TEST_F(ArchiveJournal, AStopWhileTheProbeWaitsEndsItAfterTheAttemptInProgress)
{
    UseTestDatabase();
    AddRing(64, 8);
    Write(6);
    logger_.Inject(Sim::Fault::Silence, Sim::Logger::kForever);
    std::atomic<bool> stop{false};
    auto archived =
        std::async(std::launch::async, [&] { return archiver_->ArchiveDeviceUntilStopped(Object(kSN, true), stop); });
    const size_t seen = StopAtSilence(stop);
    EXPECT_FALSE(archived.get());
    ExpectEndedAfterTheAttemptInProgress(seen);
    EXPECT_TRUE(Logged("(Предупреждение) - Чтение устройства 4021 остановлено, данные не сохранены")) << ArchiverLog();
    EXPECT_FALSE(Logged("(Ошибка) - Невозможно подключиться к устройству, 4021"));
    EXPECT_EQ(StoredPosition(), (Position{-1, -1, -1}));

    logger_.ClearFaults();
    ASSERT_TRUE(Archive(true)) << ArchiverLog();
    EXPECT_EQ(StoredRecords(), Written());
}

// The journal ends in a diesel group that has only its head, or its head and
// part 1: the read holds the group back until its parts come, so the logger is
// not cleared, and the next run stores the group whole.
class OpenDieselGroup : public ArchiverTest, public ::testing::WithParamInterface<int> {};

TEST_P(OpenDieselGroup, IsNotClearedAwayAndIsStoredWholeNextRun)
{
    const int partsBefore = GetParam();
    const int16_t thermocouples[5] = {21, 22, 23, 24, 25};
    const Sim::Bytes parts[] = {Sim::DieselPart1(kRecordTime, 30, 31, 32, 33, 34, 35),
                                Sim::DieselPart2(kRecordTime, thermocouples)};
    UseTestDatabase();
    Sim::JournalRing& ring = AddRing(64, 8);
    Write(3);
    ring.Append(Sim::DieselHead(kRecordTime, 2, 1, 10, 20));
    for (int part = 0; part < partsBefore; ++part)
        ring.Append(parts[part]);

    ASSERT_TRUE(Archive(true)) << ArchiverLog();
    EXPECT_EQ(StoredRecords(), Written());
    EXPECT_EQ(StoredPosition(), (Position{3, 0, 1}));
    EXPECT_EQ(ring.Session(), 1) << "not cleared";
    EXPECT_TRUE(Logged("(Предупреждение) - Журнал устройства 4021 не очищен: записей после позиции чтения: " +
                       std::to_string(1 + partsBefore)))
        << ArchiverLog();

    for (int part = partsBefore; part < 2; ++part)
        ring.Append(parts[part]);
    Write(1);
    ASSERT_TRUE(Archive(true)) << ArchiverLog();
    EXPECT_EQ(StoredRecords(), Written());
    EXPECT_EQ(Direct().Integer("select count(*) from Diesel where Device = 4021"), 1);
    EXPECT_EQ(Direct().Integer("select FuelLevel + Thermopair5 from Diesel where Device = 4021"), 34 + 25);
    EXPECT_EQ(ring.Session(), 2) << "cleared once all was stored";
}

INSTANTIATE_TEST_SUITE_P(ArchiveJournal, OpenDieselGroup, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("HeadAlone") : std::string("HeadAndFirstPart");
                         });

TEST_F(ArchiveJournal, ATraceForEachStep)
{
    UseTestDatabase();
    AddRing(64, 4);
    Write(3);
    ASSERT_TRUE(Archive()) << ArchiverLog();
    Strings expected = {
        "(Сообщение) - Архивирование устройства: 4021",
        "(Сообщение) - Архивирование журнала устройства: 4021",
        "(Отладка) - Чтение указателя фрейма устройства 4021",
        "(Отладка) - Значение: 0",
        "(Отладка) - Чтение количества ротаций устройства 4021",
        "(Отладка) - Значение: 0",
        "(Отладка) - Чтение номера сессии устройства 4021",
        "(Отладка) - Значение: 0",
        "(Отладка) - Запись указателя фрейма устройства 4021",
        "(Отладка) - Значение: 3",
        "(Отладка) - Запись количества ротаций устройства 4021",
        "(Отладка) - Значение: 0",
        "(Отладка) - Запись номера сессии устройства 4021",
        "(Отладка) - Значение: 1",
    };
    Strings records = LogRecords();
    // After the two records of SetParams.
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(Strings(records.begin() + 2, records.end()), expected);
}

// ---- Faults -----------------------------------------------------------------

// Records the logger wrote over before any read reached them: past a lap
// written since the last run, and those it writes while the run reads its
// ring from the write pointer, ahead of the read. The run stores what the
// logger still holds, says how many were written over, and succeeds.
struct WrittenOverCase {
    const char* name;
    int between;  // records written between the two runs
    int during;   // written once the run read the pointers, before any frame
    int lost;
};

class WrittenOver : public ArchiverTest, public ::testing::WithParamInterface<WrittenOverCase> {};

TEST_P(WrittenOver, IsToldWithHowMany)
{
    const WrittenOverCase& c = GetParam();
    UseTestDatabase();
    AddRing(64, 8);  // 32 records
    Write(10);
    ASSERT_TRUE(Archive()) << ArchiverLog();
    Write(c.between);
    const int held = int(Written().size());
    logger_.ClearLog();
    bool written = c.during == 0;
    logger_.OnRequestLogged([&](size_t) {
        const Strings requests = logger_.Requests();
        if (!written && std::count(requests.begin(), requests.end(), "R int 1") == 2) {
            written = true;
            Write(c.during);
        }
    });
    const bool archived = Archive();
    logger_.OnRequestLogged(nullptr);
    ASSERT_TRUE(archived) << ArchiverLog();
    ASSERT_TRUE(written);
    EXPECT_EQ(archiver_->GetWrittenOverCount(kSN), c.lost);
    // What the run stored and what it left to the next: all but the lost.
    ASSERT_TRUE(Archive()) << ArchiverLog();
    EXPECT_EQ(StoredRecords(), Join(Range(0, 10), Range(10 + c.lost, held + c.during)));
    const std::string told = "(Предупреждение) - Записи устройства 4021 перезаписаны до чтения: ";
    if (c.lost > 0) {
        EXPECT_TRUE(Logged(told + std::to_string(c.lost))) << ArchiverLog();
    }
    const Strings records = LogRecords();
    EXPECT_EQ(std::count_if(records.begin(), records.end(),
                            [&](const std::string& record) { return record.rfind(told, 0) == 0; }),
              c.lost > 0 ? 1 : 0)
        << ArchiverLog();
}

INSTANTIATE_TEST_SUITE_P(ArchiveJournal, WrittenOver,
                         ::testing::Values(WrittenOverCase{"NoLap", 20, 0, 0}, WrittenOverCase{"ALapAndFive", 37, 0, 5},
                                           WrittenOverCase{"ALapAndFiveAndThreeAheadOfTheRead", 37, 3, 8},
                                           WrittenOverCase{"AWholeLapExactly", 32, 0, 0}),
                         [](const ::testing::TestParamInfo<WrittenOverCase>& info) { return info.param.name; });

class ArchiveFaults : public ArchiverTest {
protected:
    // A GPS record, then integer tags 0 to 28, in frames of four records: a
    // store that fails later in the transaction shows whether the GPS record
    // stayed.
    Sim::JournalRing& SetUpJournal(int frameSize = 64, int frameCount = 8)
    {
        UseTestDatabase();
        Sim::JournalRing& ring = AddRing(frameSize, frameCount);
        ring.Append(Sim::GPSRecord(kRecordTime, 55.5f, 37.25f, 40, 90));
        Write(29);
        return ring;
    }

    int StoredGPS() { return int(Direct().Integer("select count(*) from GPS where Device = 4021")); }

    // One more clean run (which also clears the logger), then every record is
    // in the database once and the stored position is the device's.
    void ExpectAllOnceAfterACleanRun()
    {
        logger_.ClearLog();
        ASSERT_TRUE(Archive(true)) << ArchiverLog();
        EXPECT_EQ(StoredRecords(), Written());
        EXPECT_EQ(StoredGPS(), 1);
        EXPECT_TRUE(LoggerCleared());
        // The cleared journal's start.
        EXPECT_EQ(StoredPosition(), DevicePosition());
        EXPECT_EQ(StoredPosition().framePtr, 0);
    }

    // Nothing of the failed run is in the database, and the logger kept it.
    void ExpectNothingStored(const Position& before)
    {
        EXPECT_EQ(StoredRecords(), Ints());
        EXPECT_EQ(StoredGPS(), 0);
        EXPECT_EQ(StoredPosition(), before);
        EXPECT_FALSE(LoggerCleared());
        EXPECT_TRUE(Logged("(Ошибка) - Данные устройства 4021 не сохранены, позиция чтения не изменена"));
        EXPECT_TRUE(Logged("(Предупреждение) - Журнал устройства 4021 не очищен: данные не сохранены"));
    }
};

TEST_F(ArchiveFaults, TheLineDropsInTheMiddleOfARead)
{
    Sim::JournalRing& ring = SetUpJournal();
    // Frame 3 (positions 12 to 15) is never answered: the line hangs up, and
    // the logger's pointers cannot be read again after the frames. What was
    // read up to the last reading of them is stored: the one after frame 0,
    // as the read of a logger never read starts at its write pointer. The
    // position is that of the first record not stored; the logger is not
    // cleared.
    logger_.InjectForTag(Sim::kFlashBase + 3, Sim::Fault::HangUp, 1);
    EXPECT_FALSE(Archive(true));
    EXPECT_EQ(StoredGPS(), 1);
    EXPECT_EQ(StoredRecords(), Range(0, 3));
    EXPECT_EQ(StoredPosition(), (Position{4, 0, 1}));
    EXPECT_TRUE(Logged("(Ошибка) - Журнал устройства 4021 прочитан не полностью"));
    EXPECT_TRUE(Logged("(Предупреждение) - Журнал устройства 4021 не очищен: чтение не завершено"));
    EXPECT_EQ(ring.Session(), 1);

    logger_.Reconnect();
    ExpectAllOnceAfterACleanRun();
}

TEST_F(ArchiveFaults, TheLineGarblesAPieceOfAFrame)
{
    SetUpJournal(512, 2);  // positions 0 to 31 in frame 0
    ASSERT_TRUE(Archive()) << ArchiverLog();
    Write(20);
    archiver_->SetSplitFrameRead(true);
    // The third piece of frame 1 always arrives garbled.
    logger_.InjectForTag(Sim::kFlashBase + 8 + 2, Sim::Fault::BadChecksum);
    EXPECT_FALSE(Archive(true));
    EXPECT_EQ(StoredRecords(), Range(0, 31));
    EXPECT_EQ(StoredPosition(), (Position{32, 0, 1}));
    EXPECT_FALSE(LoggerCleared());

    logger_.ClearFaults();
    ExpectAllOnceAfterACleanRun();
}

// Frame 3 (positions 12 to 15) of a logger never read never reads, while
// the logger answers everything else. Each run stores what lies before it, in
// order, and names it; once it failed in three runs in a row the next run
// passes over it: its records are lost, the run stores what follows and
// fails, so the logger is not cleared. The runs after that are clean.
TEST_F(ArchiveFaults, AFrameThatNeverReadsIsPassedOverAfterThreeRunsInARow)
{
    SetUpJournal();
    logger_.InjectForTag(Sim::kFlashBase + 3, Sim::Fault::BadChecksum, Sim::Logger::kForever);
    const std::string named = "(Ошибка) - Кадр 3 журнала устройства 4021 не прочитан";
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        logger_.ClearLog();
        EXPECT_FALSE(Archive(true));
        EXPECT_EQ(StoredGPS(), 1);
        EXPECT_EQ(StoredRecords(), Range(0, 11));
        EXPECT_EQ(StoredPosition(), (Position{12, 0, 1}));
        EXPECT_TRUE(Logged(named + " (подряд: " + std::to_string(run) + ")")) << ArchiverLog();
        EXPECT_FALSE(LoggerCleared());
    }
    Write(5);
    EXPECT_FALSE(Archive(true));
    EXPECT_EQ(StoredRecords(), Join(Range(0, 11), Range(15, 34)));
    EXPECT_EQ(StoredPosition(), DevicePosition());
    EXPECT_TRUE(Logged("(Предупреждение) - Кадр 3 журнала устройства 4021 пропущен: записи в нём не сохранены"))
        << ArchiverLog();
    EXPECT_FALSE(LoggerCleared());

    Write(2);
    ASSERT_TRUE(Archive()) << ArchiverLog();
    EXPECT_EQ(StoredRecords(), Join(Range(0, 11), Range(15, 36)));
}

TEST_F(ArchiveFaults, ThePointersCannotBeRead)
{
    SetUpJournal();
    ASSERT_TRUE(Archive()) << ArchiverLog();
    Write(10);
    logger_.InjectForTag(11, Sim::Fault::BadChecksum);  // the session number
    logger_.ClearLog();
    EXPECT_FALSE(Archive(true));
    EXPECT_EQ(StoredRecords(), Range(0, 29));
    EXPECT_EQ(StoredPosition(), (Position{30, 0, 1}));
    EXPECT_FALSE(LoggerCleared());

    logger_.ClearFaults();
    ExpectAllOnceAfterACleanRun();
}

// The database refuses part of the run through a trigger: a record, or the
// read position (without which the next read would store the records again).
// Nothing of the read is stored, not even what was stored before the refusal
// in the same transaction, and the position stays.
struct StoreFault {
    const char* name;
    const char* trigger;
    const char* logged;
};

void PrintTo(const StoreFault& fault, std::ostream* out)
{
    *out << fault.name;
}

class StoreFaults : public ArchiveFaults, public ::testing::WithParamInterface<StoreFault> {};

TEST_P(StoreFaults, NothingIsStoredAndTheNextRunStoresAll)
{
    SetUpJournal();
    Direct().Execute("create exception Refused 'refused'");
    Direct().Execute(std::string("create trigger Refuse for ") + GetParam().trigger);
    EXPECT_FALSE(Archive(true));
    EXPECT_TRUE(Logged(GetParam().logged)) << ArchiverLog();
    ExpectNothingStored({-1, -1, -1});

    Direct().Execute("drop trigger Refuse");
    ExpectAllOnceAfterACleanRun();
}

INSTANTIATE_TEST_SUITE_P(
    ArchiveFaults, StoreFaults,
    ::testing::Values(StoreFault{"ARecord",
                                 "IntTag before insert as begin if (new.Val = 17) then exception Refused; end",
                                 "(Ошибка) - Ошибка записи в таблицу IntTag устройства 4021"},
                      StoreFault{"ThePosition",
                                 "JournalParam before insert or update as begin exception Refused; end",
                                 "(Ошибка) - Ошибка записи позиции чтения устройства 4021"}),
    [](const ::testing::TestParamInfo<StoreFault>& info) { return std::string(info.param.name); });

// The transaction cannot commit: a database trigger on commit refuses every
// transaction that holds the record numbered 20 while the flag is up.
TEST_F(ArchiveFaults, TheTransactionCannotCommit)
{
    SetUpJournal();
    Direct().Execute("create table RefuseCommits(Flag integer)");
    Direct().Execute("insert into RefuseCommits values(1)");
    Direct().Execute("create exception Refused 'refused'");
    Direct().Execute("create trigger RefuseCommit on transaction commit as begin "
                     "if (exists(select 1 from RefuseCommits) and exists(select 1 from IntTag where Val = 20)) "
                     "then exception Refused; end");
    // A connection sees the database's commit triggers from when it attached:
    // the archiver connects anew.
    db_->Disconnect();
    db_ = nullptr;

    EXPECT_FALSE(Archive(true)) << VaultraLog();
    EXPECT_TRUE(Logged("(Ошибка) - Транзакция устройства 4021 не применена"));
    EXPECT_FALSE(LoggerCleared());
    EXPECT_EQ(StoredRecords(), Ints());
    EXPECT_EQ(StoredGPS(), 0);
    EXPECT_EQ(StoredPosition(), (Position{-1, -1, -1}));

    Direct().Execute("delete from RefuseCommits");
    ExpectAllOnceAfterACleanRun();
}

TEST_F(ArchiveFaults, TheDeviceChangesSessionBetweenRuns)
{
    Sim::JournalRing& ring = SetUpJournal();
    ASSERT_TRUE(Archive()) << ArchiverLog();
    // The logger restarts its journal and writes on; the stored position
    // belongs to the old session, whose records stay in the flash: the whole
    // ring is read, and they are found stored.
    ring.StartSession();
    Write(7);
    const Ints expected = Join(StoredRecords(), Last(Written(), 7));
    ASSERT_TRUE(Archive(true)) << ArchiverLog();
    EXPECT_EQ(StoredRecords(), expected);
    // The run cleared the logger: a third session, read on from its start.
    EXPECT_EQ(ring.Session(), 3);
    EXPECT_EQ(StoredPosition(), DevicePosition());
    Write(2);
    ASSERT_TRUE(Archive()) << ArchiverLog();
    EXPECT_EQ(StoredRecords(), Join(expected, Last(Written(), 2)));
}

TEST_F(ArchiveJournal, ArchiveOnceReadsEveryObject)
{
    UseTestDatabase({11, 12, 13});
    Direct().Execute("update Device set COMPort = 'SIM1', BaudRate = 9600");
    AddRing(64, 4, 11);
    AddRing(64, 4, 12);
    Write(5, 11);
    Write(7, 12);
    // 13 is an object whose logger does not answer.
    UseShortTimeouts();
    archiver_->ArchiveOnce();
    EXPECT_EQ(StoredRecords(11), Written(11));
    EXPECT_EQ(StoredRecords(12), Written(12));
    EXPECT_TRUE(Logged("(Сообщение) - Архивирование единожды"));
    EXPECT_TRUE(Logged("(Отладка) - Количество устройств: 3"));
    EXPECT_TRUE(Logged("(Ошибка) - Невозможно подключиться к устройству, 13"));
}

// A manual read beside an automatic one: two threads archive the same device
// at once, round after round, and every record is stored once.
TEST_F(ArchiveJournal, TwoThreadsArchivingOneDeviceStoreEachRecordOnce)
{
    UseTestDatabase();
    AddRing(64, 8);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Write(20);
        std::promise<void> start;
        std::shared_future<void> started = start.get_future().share();
        auto archive = [&] {
            started.wait();
            return Archive();
        };
        auto first = std::async(std::launch::async, archive);
        auto second = std::async(std::launch::async, archive);
        start.set_value();
        EXPECT_TRUE(first.get()) << ArchiverLog();
        EXPECT_TRUE(second.get()) << ArchiverLog();
        EXPECT_EQ(StoredRecords(), Written());
        EXPECT_EQ(StoredPosition(), DevicePosition());
    }
}

// Holds the first read that reports progress until released.
class HoldFirstRead : public ProgressCallbackImpl {
public:
    void OnProgress(int, int) override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (held_)
            return;
        held_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
    }
    bool WaitUntilHeld()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::minutes(1), [this] { return held_; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool released_ = false;
};

// A read waiting for another read of the same device to end is stopped: it
// gives up at once instead of waiting, maybe minutes, for the other one.
TEST_F(ArchiveJournal, AStopReachesAReadWaitingForAnotherOfTheSameDevice)
{
    UseTestDatabase();
    AddRing(64, 8);
    Write(6);
    HoldFirstRead hold;
    archiver_->Connect(&hold);
    auto first = std::async(std::launch::async, [&] { return Archive(); });
    ASSERT_TRUE(hold.WaitUntilHeld());

    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::atomic<pid_t> tid{0};
    auto second = std::async(std::launch::async, [&] {
        tid = TestSupport::CurrentThreadId();
        const bool archived = archiver_->ArchiveDeviceUntilStopped(Object(), stop);
        finished = true;
        return archived;
    });
    ASSERT_TRUE(TestSupport::WaitUntilFinishedOrBlocked(finished, tid));
    stop = true;
    // The bound only guards against a hang.
    const bool through = second.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
    hold.Release();
    EXPECT_TRUE(through);
    EXPECT_FALSE(second.get());
    EXPECT_TRUE(first.get()) << ArchiverLog();
    archiver_->Disconnect(&hold);
    EXPECT_EQ(StoredRecords(), Written());
}

}  // namespace
}  // namespace ArchiverTests
