#pragma once
// One connection to a Firebird database: a file opened by the embedded engine
// when no server is named, else a database on a Firebird server.

#include <ibase.h>

#include <atomic>
#include <memory>
#include <string>

#include "database/firebird/CallFaults.h"

namespace Vaultra {
namespace Fb {

struct ConnectionParams {
    std::string server;    // empty: the embedded engine opens `database` itself
    std::string database;  // path or alias
    std::string user;
    std::string password;  // kept in memory for the parameter block only
    std::string role;      // empty: none
    std::string charset;   // connection character set
};

struct CreationParams {
    int pageSize = 0;            // 0: Firebird's default
    std::string defaultCharset;  // empty: NONE
    int dialect = 3;
};

class Attachment {
public:
    // `faults` is the test seam the attachment counts its calls in; attachments
    // of one owner share it, so that a test can fail the calls of a connect.
    explicit Attachment(ConnectionParams params, std::shared_ptr<CallFaults> faults = std::make_shared<CallFaults>())
        : params_(std::move(params)), faults_(std::move(faults))
    {
    }
    ~Attachment();  // detaches; a failure there is dropped
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    // Each throws Error on failure. Attach and Create on an attached object
    // detach first.
    void Attach();
    // Creates the database (never over an existing file) and stays attached.
    void Create(const CreationParams& creation);
    void Detach();

    bool IsAttached() const { return handle_ != 0; }

    const std::string& Server() const { return params_.server; }
    const std::string& Database() const { return params_.database; }
    const std::string& User() const { return params_.user; }

    isc_db_handle* Handle() { return &handle_; }
    CallFaults& Faults() { return *faults_; }

    // One call of the client library on this attachment, through the test
    // seam; while it runs, a cancel of the process's calls reaches it.
    template <class Body>
    void Call(const char* what, Body&& body)
    {
        InCall inCall(calls_);
        faults_->Make(what, body);
    }
    template <class Body>
    void CallRollback(Body&& body)
    {
        InCall inCall(calls_);
        faults_->MakeRollback(body);
    }

private:
    struct InCall {
        explicit InCall(std::atomic<int>& calls) : calls_(calls) { ++calls_; }
        ~InCall() { --calls_; }
        std::atomic<int>& calls_;
    };

    std::string ConnectString() const;
    std::string ProvidersConfig() const;
    void Live();

    ConnectionParams params_;
    isc_db_handle handle_ = 0;
    std::shared_ptr<CallFaults> faults_;
    std::atomic<int> calls_{0};
};

}  // namespace Fb
}  // namespace Vaultra
