#pragma once
// A transaction on one attachment: write access, concurrency (snapshot)
// isolation, waiting on lock conflicts, the kind the back-end uses for its
// work; and one that reserves a table, for the few writes two connections
// must never make at once.

#include <ibase.h>

#include <memory>
#include <string>

namespace Vaultra {
namespace Fb {

class Attachment;

class Transaction {
public:
    explicit Transaction(std::shared_ptr<Attachment> attachment) : attachment_(std::move(attachment)) {}
    // A transaction still started is rolled back; a failure there is dropped.
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Each throws Error on failure.
    void Start();
    // Reserves `table` (its name as the system tables keep it) for protected
    // writing: another transaction reserving it waits until this one ends.
    // Read committed, so that what the other one wrote is seen.
    void StartReserving(const std::string& table);
    // A commit or rollback that fails leaves the transaction started.
    void Commit();
    void Rollback();

    bool IsStarted() const { return handle_ != 0; }

    Attachment& Database() const { return *attachment_; }
    isc_tr_handle* Handle() { return &handle_; }

private:
    void StartWith(const char* tpb, short size);

    std::shared_ptr<Attachment> attachment_;
    isc_tr_handle handle_ = 0;
};

}  // namespace Fb
}  // namespace Vaultra
