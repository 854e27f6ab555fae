#pragma once
// Transaction steps that the test services (web and CORBA) fail on request,
// chosen by serial number:
// - StartTransaction fails when the last call that named a device named
//   FailStartSN (a caller reads that device's position, then starts), once:
//   the service outlives each test, and a test that ends on that device must
//   leave the next test's start alone (adding, editing and removing a device
//   name it too);
// - CommitTransaction fails when the transaction wrote anything for device
//   FailCommitSN, and leaves the transaction open, as a service whose commit
//   broke off would: only the caller's rollback ends it.

namespace TestServices {

constexpr int FailStartSN = 9003;
constexpr int FailCommitSN = 9004;

class TransactionFaults {
public:
    // A call that names device `sn`; `writes` when it stores something.
    void Named(int sn, bool writes = false)
    {
        last_ = sn;
        if (writes && sn == FailCommitSN)
            refuseCommit_ = true;
    }
    // Whether this start fails; a start that goes through begins afresh.
    bool RefuseStart()
    {
        refuseCommit_ = false;
        const bool refuse = last_ == FailStartSN;
        last_ = 0;
        return refuse;
    }
    bool RefuseCommit() const { return refuseCommit_; }
    void Ended() { refuseCommit_ = false; }

private:
    int last_ = 0;
    bool refuseCommit_ = false;
};

}  // namespace TestServices
