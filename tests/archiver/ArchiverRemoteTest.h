#pragma once
// The archiver on a remote back-end: the simulated logger's journal goes
// through the service into its database. Each back-end has a program of its
// own, since the archiver keeps its first connection for the life of the
// process.

#include <functional>
#include <string>

#include "tests/archiver/ArchiverFixture.h"

namespace ArchiverTests {

class ArchiverRemoteTest : public ArchiverTest {
protected:
    // With db_ on the service: archives the journal twice through the archiver
    // set to `connectionType`, `server` and `port`, and checks that every
    // record arrived once, with the read position, and that no password
    // reached a log.
    void ArchiveTwiceThrough(int connectionType, const std::string& server, int port = 0);
    // With db_ on the service: the service fails the transaction's start or
    // commit for device `sn` (TransactionFaults); the archive fails, nothing
    // of it is stored, the position stays and the logger is not cleared.
    void ExpectAFailedTransactionToKeepEverything(int sn, const char* archiverError, int connectionType,
                                                  const std::string& server, int port = 0);

    // With db_ on the service: one run for each one-time fault of the service
    // (a position read that fails, a start or a commit whose reply is lost, a
    // refused commit whose rollback is lost, a commit lost with its rollback,
    // a commit answered done that kept nothing), with records stored already
    // and clearing after the read. A run either
    // fails with the database and the logger as before, or succeeds with
    // every record stored once, as a run whose commit reply was lost must;
    // the next run then stores every record once.
    void ExpectEachServiceFaultToStoreEveryRecordOnce(int connectionType, const std::string& server, int port = 0);
    // Device `sn` on the service with a ring whose first `records` records an
    // earlier run stored with its position, which `stored` is given.
    void StartAfterAnEarlierRun(int sn, int connectionType, const std::string& server, int port, int records,
                                Position& stored);
    // With db_ on the service, over a journal whose first records a run
    // stored: the next run's first list of records (LateRecordsSN) or
    // position value (LatePositionSN, TransactionFaults.h) loses its reply and
    // lands after the run's rollback. After a restart of the archiver, with
    // clearing after the read, the next run stores every record once, and the
    // logger is cleared only then.
    void ExpectAWriteLandedAfterTheRollbackToLoseNothing(int sn, int connectionType, const std::string& server,
                                                         int port = 0);
    // With db_ on the service, over a journal whose first records a run
    // stored: a run after a whole lap writes the frame pointer the database
    // holds already, and that write loses its reply (LatePositionSN) and lands
    // at a later rollback, after the next run committed a position of its
    // own. No record is skipped for it, nor stored twice.
    void ExpectALostWriteOfTheHeldFramePointerToLoseNothing(int connectionType, const std::string& server,
                                                            int port = 0);
    // With db_ on the service: a start whose reply is lost leaves no
    // transaction open for later calls to join.
    void ExpectALostStartReplyToLeaveNoTransactionOpen();

    // With db_ on a service of the test's own: the service ends during a
    // run's commit, and the rollback after it goes unanswered and stays owed;
    // `restart` starts the service again strict (TransactionFaults.h), and
    // it refuses that rollback as one that holds no transaction. The refusal is an answer: the next run
    // stores every record and clears the logger, and the trace tells the lost
    // rollback from the refused one.
    void ExpectARefusedRollbackToSettleWhatWasOwed(int connectionType, const std::string& server, int port,
                                                   const std::function<void()>& restart);
    // With db_ on the service: `runs` archiver runs, each cut by a cancel at
    // a random point of it and followed by a clean run; every record is
    // stored once. The runs are NORVATH_CUT_RUNS when set, the random points
    // follow NORVATH_CUT_RUNS_SEED when set (the seed is printed).
    void ExpectCutRunsToStoreEveryRecordOnce(int connectionType, const std::string& server, int port, int runs);
    // With db_ on the service: a live series of `rounds` runs of device `sn`
    // (LateRecordsSN or LatePositionSN), whose late write is armed again now
    // and then, the archiver restarted after each run it failed. The logger
    // writes between the runs and during them (a record at each request or
    // every few, or a burst at one), restarts its journal in every shape that
    // shows a restart, and is cleared after reading or not; then clean runs.
    // Every record that was on the ring when a run that stored began, and
    // still there when a read of it reached its slot, is stored once and
    // whole, and so is every record the
    // archiver's clear erased, but those written in the command's window
    // (README). One fixed series; NORVATH_LIVE_SEED asks for another (the
    // seed is printed).
    void ExpectALiveSeriesToLoseNothing(int sn, int connectionType, const std::string& server, int port, int rounds);
    // The numbers of the integer tag records of `sn` that db_ reads, in
    // ascending order (they share one time, which orders nothing).
    Ints StoredOnService(int sn = kSN);
    // The folder of the test, open to the database server for the services
    // that the test starts itself.
    std::string ServerFolder(const char* name);

private:
    // Points the archiver at the service.
    void UseService(int connectionType, const std::string& server, int port);
};

}  // namespace ArchiverTests
