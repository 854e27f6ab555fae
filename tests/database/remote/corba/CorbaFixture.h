#pragma once
// A CORBA test: its own user data folder (Vaultra.log) and the naming service
// and servant of the test script, or ones of its own when the script did not
// start them. Every test uses serial numbers of its own, since the script's
// servant and its database are shared by the tests running at once, and
// removes its devices before adding them: that database outlives a pass, and
// the sanitizer pass runs the tests again.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/DatabaseFactory.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/database/remote/corba/CorbaServers.h"

namespace CorbaTest {

// Each test begins as a fresh process would: no instance registered, no ORB,
// the ORB's default options. TearDown gives back what the test left.
class CorbaFixture : public ::testing::Test {
protected:
    CorbaFixture();
    void TearDown() override;

    // The naming service in which the shared servant is bound.
    unsigned NamingPort();
    // The shared servant's calls.
    std::vector<std::string> Calls();
    // The instance for the shared servant, held.
    Common::InterfacePtr<Vaultra::IDatabase> Shared();

    // The messages of Vaultra.log, each as "(Level) - message".
    std::vector<std::string> LogRecords() const;
    // Whether a record of the log contains `text`.
    bool Logged(const std::string& text) const;

    TestSupport::TempFolder folder;
    TestSupport::ScopedEnv dataHome;

private:
    std::unique_ptr<NamingService> ownNaming_;
    std::unique_ptr<Servant> ownServant_;
};

// A naming service and a servant of the test's own, in subfolders of `folder`.
struct OwnServers {
    explicit OwnServers(const std::string& folder);
    NamingService naming;
    Servant servant;
};

}  // namespace CorbaTest
