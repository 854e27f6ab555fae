#pragma once
// The test web service (tests/servers/soap) started by a test itself, for a
// test that stops or restarts it: over a database of its own (on the Firebird
// test server when the test script started one), on a port of its own that it
// keeps across restarts, so that its callers keep their URL and instance.

#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace TestSupport {

class SoapServer {
public:
    // Its database, port file and log go into `folder`, which the database
    // server must be able to enter; not started yet.
    explicit SoapServer(const std::string& folder);

    // Starts it and waits until it listens; `environment` entries
    // ("NAME=value") go to its environment.
    void Start(const std::vector<std::string>& environment = {});
    void Kill();
    std::string Url() const;

private:
    std::string folder_;
    unsigned port_;
    ChildProcess process_;
};

}  // namespace TestSupport
