#pragma once
// libmodbus's TCP server on 127.0.0.1, reached through socat, which puts a
// pseudo-terminal in front of it:
//
//   stream -> pty (link made by socat) -> socat -> TCP -> libmodbus server
//
// Every indication the server received is logged with the server's reply.

#include <sys/types.h>

#include <modbus/modbus.h>

#include <string>
#include <thread>

#include "tests/devices/peers/PeerLine.h"
#include "tests/devices/peers/RegisterMap.h"

namespace Peers {

class TcpServer {
public:
    // Starts the server and socat with its pty linked as `folder/name`; waits
    // until the link is there.
    TcpServer(const std::string& folder, const std::string& name);
    ~TcpServer();
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    RegisterMap& Map() { return map_; }
    PeerLog& Log() { return log_; }

private:
    void Serve();

    modbus_t* ctx_ = nullptr;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    pid_t socat_ = -1;
    RegisterMap map_;
    PeerLog log_;
    std::thread server_;
};

}  // namespace Peers
