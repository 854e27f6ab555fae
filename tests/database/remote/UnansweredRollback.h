#pragma once
// For the remote back-ends' tests against the test services: a refused commit
// whose rollback is lost, and a commit lost together with its rollback, may
// leave the service's transaction open (TransactionFaults). No later call
// may run inside it: a read would find the transaction's write stored, and a
// write would be lost with the transaction.

#include <gtest/gtest.h>

#include <string>

#include "database/IDatabase.h"
#include "tests/servers/common/TransactionFaults.h"
#include "tests/support/StoredPosition.h"

namespace TestSupport {

// Device `sn` added anew with the frame pointer 5 stored, then a transaction
// that writes 6 and whose commit fails as the device's fault says.
inline void CommitAFaultyTransaction(Vaultra::IDatabase* db, int sn)
{
    db->RemoveDevice(sn);
    CommonData::Device device;
    device.SN = sn;
    ASSERT_TRUE(db->AddDevice(device));
    db->SetFramePtr(sn, 5);
    ASSERT_TRUE(db->StartTransaction());
    db->SetFramePtr(sn, 6);
    EXPECT_FALSE(db->CommitTransaction());
}

inline void ExpectNoCallInsideATransactionWhoseRollbackWasLost(Vaultra::IDatabase* db)
{
    for (int sn : {TestServices::LoseRollbackSN, TestServices::LoseCommitRequestSN}) {
        SCOPED_TRACE("device " + std::to_string(sn));
        CommitAFaultyTransaction(db, sn);
        EXPECT_EQ(StoredFramePtr(db, sn), 5) << "read inside the transaction left open";
        db->SetFramePtr(sn, 7);
        // A later transaction of the service ends whatever was left open.
        ASSERT_TRUE(db->StartTransaction());
        db->RollbackTransaction();
        EXPECT_EQ(StoredFramePtr(db, sn), 7) << "written inside the transaction left open";
        db->RemoveDevice(sn);
    }
}

// A rollback lost twice, the owed one and the one sent again before the next
// call: that call is not sent, though the service would answer it, since it
// would run inside the transaction left open; the call after it goes out
// once the rollback is answered.
inline void ExpectNoCallWhileTheRollbackIsLostAgain(Vaultra::IDatabase* db)
{
    const int sn = TestServices::LoseRollbackTwiceSN;
    CommitAFaultyTransaction(db, sn);
    int value = -1;
    EXPECT_FALSE(db->GetFramePtr(sn, value)) << "read inside the transaction left open";
    EXPECT_EQ(value, -1);
    EXPECT_EQ(StoredFramePtr(db, sn), 5) << "the rollback was answered at last";
    db->RemoveDevice(sn);
}

}  // namespace TestSupport
