#pragma once
// One connection to a Firebird database: a file opened by the embedded engine
// when no server is named, else a database on a Firebird server.

#include <ibase.h>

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

private:
    std::string ConnectString() const;
    std::string ProvidersConfig() const;

    ConnectionParams params_;
    isc_db_handle handle_ = 0;
    std::shared_ptr<CallFaults> faults_;
};

}  // namespace Fb
}  // namespace Vaultra
