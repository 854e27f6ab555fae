#include "database/firebird/Transaction.h"

#include "database/firebird/Attachment.h"
#include "database/firebird/Error.h"
#include "database/firebird/ParameterBlock.h"

namespace Vaultra {
namespace Fb {

// Outside the test seam: a failure here cannot be reported.
Transaction::~Transaction()
{
    if (!handle_ || attachment_->GivenUp())
        return;
    ISC_STATUS_ARRAY status;
    Uncancelled(status, [&](ISC_STATUS* s) { isc_rollback_transaction(s, &handle_); });
}

void Transaction::Start()
{
    ParameterBlock tpb(isc_tpb_version3);
    tpb.AddFlag(isc_tpb_write);
    tpb.AddFlag(isc_tpb_concurrency);
    tpb.AddFlag(isc_tpb_wait);
    StartWith(tpb.Data(), tpb.Size());
}

void Transaction::StartReserving(const std::string& table)
{
    ParameterBlock tpb(isc_tpb_version3);
    tpb.AddFlag(isc_tpb_write);
    tpb.AddFlag(isc_tpb_read_committed);
    tpb.AddFlag(isc_tpb_rec_version);
    tpb.AddFlag(isc_tpb_wait);
    tpb.AddString(isc_tpb_lock_write, table);
    tpb.AddFlag(isc_tpb_protected);
    StartWith(tpb.Data(), tpb.Size());
}

void Transaction::StartWith(const char* tpb, short size)
{
    if (handle_)
        throw Error("transaction already started");
    if (!attachment_ || !attachment_->IsAttached())
        throw Error("database not attached");
    attachment_->Call("start", [&] {
        ISC_STATUS_ARRAY status;
        isc_tr_handle handle = 0;
        isc_start_transaction(status, &handle, 1, attachment_->Handle(), unsigned(size), tpb);
        Check(status);
        handle_ = handle;
    });
}

void Transaction::Commit()
{
    if (!handle_)
        throw Error("transaction not started");
    attachment_->Call("commit", [&] {
        ISC_STATUS_ARRAY status;
        // A failed commit leaves the transaction started, to be rolled back.
        isc_commit_transaction(status, &handle_);
        Check(status);
    });
}

void Transaction::Rollback()
{
    if (!handle_)
        return;
    // Ended at the server with its connection.
    if (attachment_->GivenUp()) {
        handle_ = 0;
        return;
    }
    attachment_->CallRollback([&] {
        ISC_STATUS_ARRAY status;
        // A rollback that fails keeps the handle, as the client library does:
        // the transaction may still be open, holding what it wrote, and is
        // rolled back again by whoever holds it.
        Uncancelled(status, [&](ISC_STATUS* s) { isc_rollback_transaction(s, &handle_); });
        Check(status);
    });
}

}  // namespace Fb
}  // namespace Vaultra
