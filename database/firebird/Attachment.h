#pragma once
// One connection to a Firebird database: a file opened by the embedded engine
// when no server is named, else a database on a Firebird server.

#include <ibase.h>

#include <memory>
#include <optional>
#include <string>

#include "database/firebird/CallFaults.h"
#include "database/firebird/EngineFileName.h"
#include "database/firebird/Error.h"
#include "database/firebird/LiveAttachments.h"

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
    // Detaches. No transaction can be ended here any more (each holds its
    // attachment): one still open, whose rollback failed, ends with the
    // connection, which must not stay in the engine. A failure is dropped.
    ~Attachment();
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    // Each throws Error on failure. Attach and Create on an attached object
    // detach first.
    void Attach();
    // Creates the database (never over an existing file) and stays attached.
    void Create(const CreationParams& creation);
    void Detach();

    bool IsAttached() const { return handle_ != 0; }
    // Whether the connection was given up: a call that a cancel did not end
    // was aborted (LiveAttachments.h). Its calls fail from then on, and its
    // transactions ended with it at the server.
    bool GivenUp() { return cancellable_.GivenUp(); }
    // A new attachment to the same database, not attached yet.
    std::shared_ptr<Attachment> Fresh() const { return std::make_shared<Attachment>(params_, faults_); }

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
        if (GivenUp())
            throw Error("the connection was given up after a cancel");
        InCall inCall(cancellable_);
        faults_->Make(what, body);
    }
    // A rollback, through the test seam; no cancel of ours reaches it, since
    // it ends what a cancelled call left.
    template <class Body>
    void CallRollback(Body&& body)
    {
        faults_->MakeRollback(body);
    }

private:
    struct InCall {
        explicit InCall(CancellableCalls& calls) : calls_(calls) { calls_.Begin(); }
        ~InCall() { calls_.End(); }
        CancellableCalls& calls_;
    };

    void RefuseWhatIsNoFileHere() const;
    std::string ConnectString(std::optional<EngineFile>& local) const;
    std::string ProvidersConfig() const;
    void Live();
    // An embedded attachment's files stay out of the process's children.
    void KeepFromChildren();
    // Detaches; the status says how it went.
    void DetachHandle(ISC_STATUS* status);

    ConnectionParams params_;
    isc_db_handle handle_ = 0;
    std::shared_ptr<CallFaults> faults_;
    CancellableCalls cancellable_;
};

// Makes `call`, a client call that must end what it was asked to (a rollback,
// a detach), once more when it met a cancel: the engine fails only the next
// call with one raised on an idle connection (an administrator's cancel of
// the connection's statements).
template <class Call>
void Uncancelled(ISC_STATUS* status, Call&& call)
{
    call(status);
    if (status[1] == isc_cancelled)
        call(status);
}

}  // namespace Fb
}  // namespace Vaultra
