#pragma once
// Transaction steps and position reads that the test services (web and CORBA)
// fail on request, chosen by serial number:
// - StartTransaction fails when the last call that named a device named
//   FailStartSN (a caller reads that device's position, then starts), once:
//   the service outlives each test, and a test that ends on that device must
//   leave the next test's start alone (adding, editing and removing a device
//   name it too);
// - CommitTransaction fails when the transaction wrote anything for device
//   FailCommitSN, and leaves the transaction open, as a service whose commit
//   broke off would: only the caller's rollback ends it.
// The faults below fire once after their device was added, so that a test can
// show that the next run mends what the faulty one left:
// - LoseStartReplySN: the start is done, but its reply fails, as a lost reply
//   would look to the caller;
// - LoseCommitReplySN: the commit of a transaction that wrote for the device
//   is done, but its reply fails;
// - FailFramePtrReadSN, FailRotationReadSN, FailSessionReadSN: that read of
//   the device's position fails;
// - LoseRollbackSN: the commit of a transaction that wrote for the device is
//   refused, leaving the transaction open, and the rollback that follows is
//   lost: not done, and no answer;
// - LoseCommitRequestSN: the commit of a transaction that wrote for the
//   device is lost (not done, no answer), and so is the rollback after it;
// - LoseRollbackTwiceSN: as LoseCommitRequestSN, and the rollback sent again
//   after the lost one is lost too;
// - EndOnCommitSN: the service ends (its process exits) during the commit of
//   a transaction that wrote for the device, before the commit is done;
// - FakeCommitSN: the commit of a transaction that wrote for the device rolls
//   it back and answers done, as a service that keeps nothing would;
// - FailDieselNumbersSN: the list of the device's engine numbers fails;
// - LateRecordsSN, LatePositionSN: the first list of records written for the
//   device in a transaction (or the first position value written after
//   records in one), after the device was added or edited, loses its reply, and the service carries the write out
//   only after its next rollback, outside any transaction, as a write cut on
//   its way by the caller's cancel may land.
// A service made strict (NORVATH_TEST_STRICT_ROLLBACKS=1 in its environment)
// refuses a rollback while it holds no transaction, as one just restarted
// does: with a SOAP Fault, or BAD_INV_ORDER completed YES.

#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace TestServices {

constexpr int FailStartSN = 9003;
constexpr int FailCommitSN = 9004;
constexpr int LoseStartReplySN = 9005;
constexpr int LoseCommitReplySN = 9006;
constexpr int FailFramePtrReadSN = 9007;
constexpr int FailRotationReadSN = 9008;
constexpr int FailSessionReadSN = 9009;
constexpr int LoseRollbackSN = 9010;
constexpr int LoseCommitRequestSN = 9011;
constexpr int FakeCommitSN = 9012;
constexpr int FailDieselNumbersSN = 9013;
constexpr int LoseRollbackTwiceSN = 9014;
constexpr int EndOnCommitSN = 9015;
constexpr int LateRecordsSN = 9016;
constexpr int LatePositionSN = 9017;

// Whether the service's environment makes it strict.
inline bool StrictRollbacksAsked()
{
    const char* strict = std::getenv("NORVATH_TEST_STRICT_ROLLBACKS");
    return strict && std::strcmp(strict, "1") == 0;
}

// LoseRequest: nothing is done and no answer comes. RollBackInstead: the
// commit rolls back and answers done. End: the service's process exits.
enum class Fault { None, Refuse, LoseReply, LoseRequest, RollBackInstead, End };

class TransactionFaults {
public:
    explicit TransactionFaults(bool strictRollbacks = false) : strictRollbacks_(strictRollbacks) {}

    // A call that names device `sn`; `writes` when it stores something.
    void Named(int sn, bool writes = false)
    {
        last_ = sn;
        if (writes && sn == FailCommitSN)
            refuseCommit_ = true;
        if (writes)
            wroteFor_ = sn;
    }
    // A device was added: its one-time fault is armed.
    void Added(int sn)
    {
        Named(sn);
        armed_ = sn;
    }
    // A device was edited: its late write is armed.
    void Edited(int sn)
    {
        Named(sn);
        if (sn == LateRecordsSN || sn == LatePositionSN)
            armed_ = sn;
    }
    // The fault of this start; a start that goes through begins afresh.
    Fault OnStart()
    {
        refuseCommit_ = false;
        wroteFor_ = 0;
        recordsFor_ = 0;
        const int sn = last_;
        last_ = 0;
        if (sn == FailStartSN)
            return Fault::Refuse;
        open_ = true;
        return sn == LoseStartReplySN && Use(sn) ? Fault::LoseReply : Fault::None;
    }
    Fault OnCommit()
    {
        if (refuseCommit_)
            return Fault::Refuse;
        const Fault fault = CommitFault(wroteFor_);
        if (fault == Fault::None || !Use(wroteFor_))
            return Fault::None;
        rollbacksToLose_ = wroteFor_ == LoseRollbackTwiceSN                                  ? 2
                           : wroteFor_ == LoseRollbackSN || wroteFor_ == LoseCommitRequestSN ? 1
                                                                                             : 0;
        return fault;
    }
    // LoseRequest for the rollbacks after a commit that takes them along;
    // Refuse for one that a strict service holds no transaction for; a
    // rollback that is done ends the transaction.
    Fault OnRollback()
    {
        if (rollbacksToLose_ > 0) {
            --rollbacksToLose_;
            return Fault::LoseRequest;
        }
        if (strictRollbacks_ && !open_)
            return Fault::Refuse;
        Ended();
        return Fault::None;
    }
    // Whether this write for device `sn` (of records, or else of a position
    // value) lands late: then `write` is kept for LandLateWrites.
    bool LandsLate(int sn, bool records, std::function<void()> write)
    {
        const bool inTransaction = open_;
        const bool afterRecords = recordsFor_ == sn;
        if (records && inTransaction)
            recordsFor_ = sn;
        if (!inTransaction || (!records && !afterRecords) || sn != (records ? LateRecordsSN : LatePositionSN) ||
            !Use(sn))
            return false;
        late_.push_back(std::move(write));
        return true;
    }
    // After a rollback that was done: the writes kept land now.
    void LandLateWrites()
    {
        std::vector<std::function<void()>> writes;
        writes.swap(late_);
        for (const auto& write : writes)
            write();
    }
    // Whether this read of device `sn`, the one `readSN` fails, fails.
    bool FailRead(int sn, int readSN) { return sn == readSN && Use(sn); }
    void Ended()
    {
        refuseCommit_ = false;
        wroteFor_ = 0;
        recordsFor_ = 0;
        open_ = false;
    }

private:
    static Fault CommitFault(int sn)
    {
        switch (sn) {
        case LoseCommitReplySN:
            return Fault::LoseReply;
        case LoseRollbackSN:
            return Fault::Refuse;
        case LoseCommitRequestSN:
        case LoseRollbackTwiceSN:
            return Fault::LoseRequest;
        case FakeCommitSN:
            return Fault::RollBackInstead;
        case EndOnCommitSN:
            return Fault::End;
        default:
            return Fault::None;
        }
    }
    bool Use(int sn)
    {
        if (armed_ != sn)
            return false;
        armed_ = 0;
        return true;
    }

    int last_ = 0;
    int wroteFor_ = 0;
    int recordsFor_ = 0;  // LandsLate's
    int armed_ = 0;
    bool refuseCommit_ = false;
    int rollbacksToLose_ = 0;
    bool strictRollbacks_;
    bool open_ = false;
    std::vector<std::function<void()>> late_;
};

}  // namespace TestServices
