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
//   the device's position fails.

namespace TestServices {

constexpr int FailStartSN = 9003;
constexpr int FailCommitSN = 9004;
constexpr int LoseStartReplySN = 9005;
constexpr int LoseCommitReplySN = 9006;
constexpr int FailFramePtrReadSN = 9007;
constexpr int FailRotationReadSN = 9008;
constexpr int FailSessionReadSN = 9009;

enum class Fault { None, Refuse, LoseReply };

class TransactionFaults {
public:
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
    // The fault of this start; a start that goes through begins afresh.
    Fault OnStart()
    {
        refuseCommit_ = false;
        wroteFor_ = 0;
        const int sn = last_;
        last_ = 0;
        if (sn == FailStartSN)
            return Fault::Refuse;
        return sn == LoseStartReplySN && Use(sn) ? Fault::LoseReply : Fault::None;
    }
    Fault OnCommit()
    {
        if (refuseCommit_)
            return Fault::Refuse;
        return wroteFor_ == LoseCommitReplySN && Use(wroteFor_) ? Fault::LoseReply : Fault::None;
    }
    // Whether this read of device `sn`, the one `readSN` fails, fails.
    bool FailRead(int sn, int readSN) { return sn == readSN && Use(sn); }
    void Ended()
    {
        refuseCommit_ = false;
        wroteFor_ = 0;
    }

private:
    bool Use(int sn)
    {
        if (armed_ != sn)
            return false;
        armed_ = 0;
        return true;
    }

    int last_ = 0;
    int wroteFor_ = 0;
    int armed_ = 0;
    bool refuseCommit_ = false;
};

}  // namespace TestServices
