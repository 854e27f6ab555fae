#pragma once
// A transaction on one attachment: write access, concurrency (snapshot)
// isolation, waiting on lock conflicts, the only kind the back-end uses.

#include <ibase.h>

#include <memory>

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
    void Commit();
    void Rollback();

    bool IsStarted() const { return handle_ != 0; }

    Attachment& Database() const { return *attachment_; }
    isc_tr_handle* Handle() { return &handle_; }

private:
    std::shared_ptr<Attachment> attachment_;
    isc_tr_handle handle_ = 0;
};

}  // namespace Fb
}  // namespace Vaultra
