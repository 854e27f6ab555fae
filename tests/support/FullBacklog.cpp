#include "tests/support/FullBacklog.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

#include "tests/support/LoopbackListener.h"

namespace TestSupport {

FullBacklog::FullBacklog()
{
    listener_ = ListenOnLoopback(0, port_);
    if (listener_ < 0)
        throw std::runtime_error("cannot listen on loopback");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port_));
    // Connections nobody accepts, until one of them is left unanswered.
    for (;;) {
        int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        fillers_.push_back(filler);
        connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        pollfd waiting{filler, POLLOUT, 0};
        if (poll(&waiting, 1, 200) == 0)
            break;
        if (fillers_.size() > 16) {
            for (int opened : fillers_)
                close(opened);
            close(listener_);
            throw std::runtime_error("the accept queue does not fill");
        }
    }
}

FullBacklog::~FullBacklog()
{
    for (int filler : fillers_)
        close(filler);
    close(listener_);
}

}  // namespace TestSupport
