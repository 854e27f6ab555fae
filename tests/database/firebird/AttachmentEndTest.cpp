#include <gtest/gtest.h>

#include <ibase.h>

#include <cstdint>
#include <memory>
#include <string>

#include "database/CancelOperations.h"
#include "database/firebird/Attachment.h"
#include "database/firebird/Error.h"
#include "database/firebird/Statement.h"
#include "database/firebird/Transaction.h"
#include "tests/database/DatabaseTestSupport.h"

namespace {

using namespace Vaultra;

// A connection of the client layer to an embedded database of the test, and
// an administrator's connection beside it that looks at the engine's
// attachments and transactions and cancels what the first one does.
class AttachmentEndTest : public ::testing::Test {
protected:
    AttachmentEndTest()
    {
        Fb::CreationParams creation;
        creation.defaultCharset = "WIN1252";
        Fb::Attachment(Params()).Create(creation);
        attachment = std::make_shared<Fb::Attachment>(Params());
        attachment->Attach();
        admin = std::make_unique<TestSupport::DirectConnection>(path);
        admin->Execute("create table T(id integer)");
    }

    Fb::ConnectionParams Params() const
    {
        Fb::ConnectionParams params;
        params.database = path;
        params.user = "SYSDBA";
        params.charset = "WIN1252";
        return params;
    }

    // The engine's number of the attachment, read through a statement that
    // stays prepared: the administrator's cancel needs one to name.
    int64_t Id()
    {
        keeper = std::make_shared<Fb::Transaction>(attachment);
        keeper->Start();
        idle = std::make_unique<Fb::Statement>(keeper);
        idle->Prepare("select current_connection from rdb$database");
        idle->Execute();
        int64_t id = -1;
        if (idle->Fetch())
            idle->GetBigint(1, id);
        return id;
    }

    // As an administrator cancels the statements of a connection that is in
    // no call: the engine keeps the cancel for the connection's next call.
    void CancelStatementsOf(int64_t id)
    {
        admin->Execute("delete from mon$statements where mon$attachment_id = " + std::to_string(id));
    }

    int64_t Count(const std::string& table, int64_t id)
    {
        return admin->Integer("select count(*) from " + table + " where mon$attachment_id = " + std::to_string(id));
    }

    TestSupport::TempFolder folder;
    const std::string path = folder.File("end.fdb");
    std::shared_ptr<Fb::Attachment> attachment;
    std::unique_ptr<TestSupport::DirectConnection> admin;
    std::shared_ptr<Fb::Transaction> keeper;
    std::unique_ptr<Fb::Statement> idle;
};

enum class End { Rollback, Release };

class CancelledRollbackTest : public AttachmentEndTest, public ::testing::WithParamInterface<End> {};

// The transaction is ended whatever a cancel did: one that stayed open would
// keep what it wrote locked, and the connection from detaching.
TEST_P(CancelledRollbackTest, EndsTheTransaction)
{
    const int64_t id = Id();
    auto transaction = std::make_shared<Fb::Transaction>(attachment);
    transaction->Start();
    Fb::Statement(transaction).ExecuteImmediate("insert into T(id) values(1)");
    ASSERT_EQ(Count("mon$transactions", id), 2);

    CancelStatementsOf(id);
    if (GetParam() == End::Rollback) {
        EXPECT_NO_THROW(transaction->Rollback());
        EXPECT_FALSE(transaction->IsStarted());
    }
    transaction.reset();

    EXPECT_EQ(Count("mon$transactions", id), 1) << "only the one holding the prepared statement";
    idle.reset();
    keeper->Commit();
    EXPECT_NO_THROW(attachment->Detach());
    EXPECT_EQ(Count("mon$attachments", id), 0);
    EXPECT_EQ(admin->Integer("select count(*) from T"), 0);
}

INSTANTIATE_TEST_SUITE_P(Ends, CancelledRollbackTest, ::testing::Values(End::Rollback, End::Release),
                         [](const ::testing::TestParamInfo<End>& info) {
                             return std::string(info.param == End::Rollback ? "Rollback" : "Release");
                         });

TEST_F(AttachmentEndTest, ACancelledDetachEndsTheConnection)
{
    const int64_t id = Id();
    idle.reset();
    keeper->Commit();
    CancelStatementsOf(id);
    EXPECT_NO_THROW(attachment->Detach());
    EXPECT_FALSE(attachment->IsAttached());
    EXPECT_EQ(Count("mon$attachments", id), 0);
}

// A transaction whose rollback failed is out of reach once its object is gone;
// the connection must not stay in the engine for it, nor stay known to the
// cancel of the process's calls once the attachment is gone.
TEST_F(AttachmentEndTest, AReleasedAttachmentLeavesNoConnectionEvenWithATransactionOpen)
{
    const int64_t id = Id();
    idle.reset();
    keeper->Commit();
    keeper.reset();
    isc_tr_handle orphan = 0;
    ISC_STATUS_ARRAY status;
    isc_start_transaction(status, &orphan, 1, attachment->Handle(), 0, nullptr);
    ASSERT_NO_THROW(Fb::Check(status));

    attachment.reset();

    EXPECT_EQ(Count("mon$attachments", id), 0);
    EXPECT_EQ(Count("mon$transactions", id), 0);
    CancelLocalOperations();
}

}  // namespace
