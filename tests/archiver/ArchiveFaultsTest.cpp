// The archiver on the local back-end with one database call failing: either
// the run fails and keeps the logger, with the database as before or (when
// only the check after the commit failed) with the records and their position
// stored, or it succeeds and every record is stored once. A failed read of the
// stored position is never taken for a device never read.

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "database/CancelOperations.h"
#include "database/DatabaseTesting.h"
#include "tests/archiver/ArchiverFixture.h"

namespace ArchiverTests {
namespace {

using Vaultra::Testing::ClientCallFailed;
using Vaultra::Testing::ClientCallFault;
using Vaultra::Testing::FailClientCall;

class DatabaseCallFaults : public ArchiverTest {
protected:
    // Whether the archiver's log holds `record` after its first `from` records.
    bool LoggedSince(size_t from, const std::string& record) const
    {
        const Strings records = LogRecords();
        return std::find(records.begin() + std::min(from, records.size()), records.end(), record) != records.end();
    }
};

// With records stored already, a position that reads as 0 would store them
// again and, with clearing, make the doubles permanent.
TEST_F(DatabaseCallFaults, APositionThatCannotBeReadFailsTheRunBeforeTheLogger)
{
    UseTestDatabase();
    AddRing(64, 8);
    Write(10);
    ASSERT_TRUE(Archive()) << ArchiverLog();
    Write(12);
    // The table of read positions comes with the database: without it the
    // position is unknown, not 0.
    Direct().Execute("drop table JournalParam");
    logger_.ClearLog();

    EXPECT_FALSE(Archive(true)) << ArchiverLog();
    EXPECT_EQ(StoredRecords(), Range(0, 10));
    EXPECT_FALSE(LoggerCleared());
    EXPECT_TRUE(Logged("(Ошибка) - Невозможно прочитать позицию чтения устройства 4021")) << ArchiverLog();
    Strings requests = logger_.Requests();
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [](const std::string& request) { return request.rfind("R page", 0) == 0; }),
              0)
        << "no frame was read";
}

// The program's end cancels the database calls under way: a read of the
// position that fails after a cancel was asked for in the run says the cancel
// ended it, not the database.
TEST_F(DatabaseCallFaults, APositionReadThatFailsAfterACancelSaysSo)
{
    UseTestDatabase();
    AddRing(64, 8);
    Write(3);
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "a cancel asked for" : "no cancel");
        // Once the logger answered the run's first request, before the
        // position is read.
        logger_.ClearLog();
        logger_.OnRequestLogged([&](size_t count) {
            if (cancel && count == 1)
                Vaultra::CancelLocalOperations();
        });
        ASSERT_TRUE(FailClientCall(db_, 1));
        const size_t from = LogRecords().size();
        EXPECT_FALSE(Archive(true));
        logger_.OnRequestLogged(nullptr);
        ASSERT_TRUE(FailClientCall(db_, 0));
        EXPECT_EQ(LoggedSince(from,
                              "(Предупреждение) - Чтение позиции чтения устройства 4021 прервано: "
                              "операции с базой данных отменены"),
                  cancel)
            << ArchiverLog();
        EXPECT_EQ(LoggedSince(from, "(Ошибка) - Невозможно прочитать позицию чтения устройства 4021"), !cancel);
        EXPECT_FALSE(LoggerCleared());
    }
    ASSERT_TRUE(Archive(true)) << ArchiverLog();
    EXPECT_EQ(StoredRecords(), Written());
}

// The calls are shared out among a few tests that run side by side: each run
// waits on the line and the disk far longer than it computes.
const long kShares = 4;

struct CallShare {
    ClientCallFault fault;
    long share;  // fails calls share + 1, share + 1 + kShares, ...
};

void PrintTo(const CallShare& c, std::ostream* out)
{
    *out << ::testing::PrintToString(c.fault) << ", share " << c.share + 1 << " of " << kShares;
}

class EachDatabaseCall : public DatabaseCallFaults, public ::testing::WithParamInterface<CallShare> {
protected:
    // Records a second apart, as a logger writes them: the archiver's look
    // for rows stored before reads the rows at the run's own times, so a run
    // makes about the same calls however many rows are stored, and the walk
    // over its calls comes to an end.
    EachDatabaseCall() { timedRecords_ = true; }
};

// Every client call of a run (statement calls, transaction start, commit and
// rollback) is failed in turn, until a run reaches no failure: undone, done
// with its reply lost, or undone with the rollback after it lost as well. The
// faulty run clears the logger after reading, the clean runs do not, so the
// logger still holds records stored before: a run that reads from the wrong
// place stores them again. A failed run may have stored its records with
// their position (only the check after the commit failed), never one without
// the other, and it keeps the logger, unless the calls that failed were those
// that store where the cleared journal starts: then the next run takes the
// cleared journal for a session it knows nothing of and reads the whole ring,
// where it finds what the clear left in the flash stored already.
TEST_P(EachDatabaseCall, FailedInTurnKeepsEveryRecordOnce)
{
    UseTestDatabase();
    AddRing(64, 8);
    Write(10);
    ASSERT_TRUE(Archive()) << ArchiverLog();
    Ints expected = Written();  // what the database is to hold after a clean run
    long points = 0;
    long afterTheClear = 0;
    for (long call = 1 + GetParam().share;; call += kShares) {
        SCOPED_TRACE("client call " + std::to_string(call) + " failed");
        Write(3);
        const Ints storedBefore = StoredRecords();
        const Position positionBefore = StoredPosition();
        logger_.ClearLog();
        const size_t logFrom = LogRecords().size();
        ASSERT_TRUE(FailClientCall(db_, call, GetParam().fault));
        const bool archived = Archive(true);
        const bool reached = ClientCallFailed(db_);
        ASSERT_TRUE(FailClientCall(db_, 0));
        expected = Join(expected, Last(Written(), 3));
        if (!reached) {
            EXPECT_TRUE(archived) << ArchiverLog();
            EXPECT_EQ(StoredRecords(), expected);
            break;
        }
        ++points;
        if (archived) {
            EXPECT_EQ(StoredRecords(), expected) << ArchiverLog();
            EXPECT_TRUE(LoggerCleared());
        } else if (StoredRecords() == storedBefore) {
            EXPECT_EQ(StoredPosition(), positionBefore) << ArchiverLog();
            EXPECT_FALSE(LoggerCleared());
        } else if (LoggerCleared()) {
            // Stored and cleared; only the start of the cleared journal may
            // not be stored: the next run reads on all the same.
            EXPECT_EQ(StoredRecords(), expected) << ArchiverLog();
            EXPECT_TRUE(
                LoggedSince(logFrom, "(Ошибка) - Позиция чтения очищенного журнала устройства 4021 не сохранена"))
                << ArchiverLog();
            ++afterTheClear;
        } else {
            EXPECT_EQ(StoredRecords(), expected) << ArchiverLog();
            EXPECT_EQ(StoredPosition(), DevicePosition());
            EXPECT_FALSE(LoggerCleared());
            // Whoever reads the log is told what is known: committed, not
            // confirmed; never that nothing was stored.
            EXPECT_TRUE(LoggedSince(
                logFrom, "(Предупреждение) - Журнал устройства 4021 не очищен: сохранение данных не подтверждено"))
                << ArchiverLog();
            EXPECT_FALSE(
                LoggedSince(logFrom, "(Предупреждение) - Журнал устройства 4021 не очищен: данные не сохранены"));
        }
        ASSERT_TRUE(Archive()) << "the next clean run\n" << ArchiverLog();
        ASSERT_EQ(StoredRecords(), expected) << "every record after the clean run";
        if (::testing::Test::HasFailure())
            break;
    }
    std::cout << "failure points tried: " << points << "\n";
    RecordProperty("FailurePoints", int(points));
    EXPECT_GT(points, 20 / kShares);
    EXPECT_GT(afterTheClear, 0) << "the store after the clear was reached";
}

std::vector<CallShare> EveryShare()
{
    std::vector<CallShare> shares;
    for (ClientCallFault fault :
         {ClientCallFault::NotDone, ClientCallFault::ReplyLost, ClientCallFault::NotDoneRollbackLost}) {
        for (long share = 0; share < kShares; ++share)
            shares.push_back({fault, share});
    }
    return shares;
}

INSTANTIATE_TEST_SUITE_P(Faults, EachDatabaseCall, ::testing::ValuesIn(EveryShare()),
                         [](const ::testing::TestParamInfo<CallShare>& info) {
                             return TestSupport::ClientCallFaultName({info.param.fault, info.index}) + "_" +
                                    std::to_string(info.param.share + 1) + "of" + std::to_string(kShares);
                         });

}  // namespace
}  // namespace ArchiverTests
