#pragma once
// The peers of the CORBA tests: a naming service (omniNames) and the test
// servant, as the test script starts them or, for tests that stop or rebind
// a server, started by the test itself on free ports of 127.0.0.1.

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace CorbaTest {

using TestSupport::ChildProcess;
using TestSupport::FreePort;

class NamingService {
public:
    // Starts omniNames on a free port with its data in `folder`; waits until
    // it answers.
    explicit NamingService(const std::string& folder);
    unsigned Port() const { return port_; }

private:
    unsigned port_;
    ChildProcess process_;
};

class Servant {
public:
    // A servant over a database in `folder`, bound in the naming service on
    // `namingPort`; started by Start.
    Servant(const std::string& folder, unsigned namingPort);
    // Starts it on its port (the same on every start) and waits until it is
    // bound; `environment` entries ("NAME=value") go to its environment.
    void Start(const std::vector<std::string>& environment = {});
    // Ends it and starts it again on another port, over the same database:
    // the service moved.
    void Move();
    void Kill();
    void Pause(bool paused) { process_.Pause(paused); }
    std::vector<std::string> Calls() const;

private:
    std::string folder_;
    unsigned namingPort_;
    unsigned port_;
    ChildProcess process_;
};

// A peer on a free port of 127.0.0.1 that accepts connections and never
// answers: a naming service or a servant that hangs.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    unsigned Port() const { return port_; }
    // Waits until a caller has connected.
    void WaitForConnection();
    // Closes every connection and stops listening: the callers fail.
    void Close();

private:
    void Accept();

    int listener_ = -1;
    unsigned port_ = 0;
    std::mutex mutex_;
    std::condition_variable connected_;
    std::vector<int> accepted_;
    bool closing_ = false;
    std::thread thread_;
};

// The lines of a servant's call log.
std::vector<std::string> CallLines(const std::string& callLog);

}  // namespace CorbaTest
