#pragma once
// For the remote back-ends' tests against the test services: while the
// test's thread holds the instance's transaction, a call of another thread
// on the same instance waits for it. A cancel ends that wait: the call fails
// without going out, and the transaction goes on as if the call had never
// come (no rollback owed in its name, no hold of the lock left behind).

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "database/CancelOperations.h"
#include "database/IDatabase.h"
#include "tests/support/BlockedThread.h"

namespace TestSupport {

// Device `sn` must exist, with no integer tag records of number 1.
inline void ExpectACancelToEndTheWaitForAnotherThreadsTransaction(Vaultra::IDatabase* db, int sn)
{
    using Vaultra::IDatabase;
    auto tag = [](int value) {
        CommonData::IntTag record;
        record.Time = CommonData::MakeDateTime(2024, 6, 1, 0, 0, value);
        record.Number = 1;
        record.Value = value;
        return std::vector<CommonData::IntTag>{record};
    };
    struct Case {
        const char* name;
        // Whether the call answered success.
        std::function<bool(IDatabase*)> call;
    };
    const Case cases[] = {
        {"a read",
         [](IDatabase* other) {
             std::vector<CommonData::Device> devices;
             return other->GetDeviceList(devices);
         }},
        {"a write", [&](IDatabase* other) { return other->AddIntTagList(sn, tag(59)); }},
        {"a connect", [](IDatabase* other) { return other->Connect("", "", "", "", false); }},
        {"a connection check", [](IDatabase* other) { return other->CheckConnection("", "", "", ""); }},
        {"a transaction's start", [](IDatabase* other) { return other->StartTransaction(); }},
        {"a commit", [](IDatabase* other) { return other->CommitTransaction(); }},
        // Answers nothing: what counts is that it returns and owes nothing.
        {"a rollback",
         [](IDatabase* other) {
             other->RollbackTransaction();
             return false;
         }},
    };

    ASSERT_TRUE(db->StartTransaction());
    std::vector<int> mine = {0};
    ASSERT_TRUE(db->AddIntTagList(sn, tag(0)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool answered = true;
        WatchedCall waiting([&] { answered = c.call(db); });
        ASSERT_TRUE(waiting.Settles());
        ASSERT_FALSE(waiting.Returned()) << "went through during the transaction";
        Vaultra::CancelRemoteOperations();
        ASSERT_TRUE(waiting.Returns([&] {
            if (!waiting.Returned())
                db->RollbackTransaction();
        })) << "still waited a minute after the cancel";
        EXPECT_FALSE(answered);
        // The transaction goes on: a rollback owed in the cancelled call's
        // name would end it here, with the records before.
        mine.push_back(static_cast<int>(mine.size()));
        ASSERT_TRUE(db->AddIntTagList(sn, tag(mine.back())));
    }
    ASSERT_TRUE(db->CommitTransaction());

    // Read on a thread of its own: a cancelled call that kept the lock would
    // hold it up for good.
    std::vector<CommonData::IntTag> stored;
    bool read = false;
    WatchedCall reading([&] {
        IDatabase::Collisions collisions;
        read = db->GetIntTagList(sn, 1, stored, nullptr, nullptr, false, collisions);
    });
    ASSERT_TRUE(reading.Returns([] { Vaultra::CancelRemoteOperations(); })) << "the lock was left held";
    ASSERT_TRUE(read);
    std::vector<int> values;
    for (const CommonData::IntTag& record : stored)
        values.push_back(record.Value);
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, mine) << "the transaction's records, all of them, and nothing of the cancelled write";
}

}  // namespace TestSupport
