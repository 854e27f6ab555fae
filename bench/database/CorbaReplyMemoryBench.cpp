// The CORBA twin of soap_reply_memory_bench: the time and memory one
// GetGPSDataList takes for hostile list replies (a length claimed in the
// first of several fragments that never come), next to the largest reply the
// client accepts.
//
// For each reply a child process makes the call and reports its peak
// resident memory (VmHWM) before and after; a grandchild plays naming service
// and service in raw GIOP. No servers needed.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/database/ReplyMemory.h"
#include "common/InterfacePtr.h"
#include "database/DatabaseFactory.h"
#include "database/remote/common/ItemLimit.h"
#include "tests/database/remote/corba/GiopPeer.h"
#include "tests/support/TempFolder.h"

namespace {

struct Reply {
    const char* name;
    uint32_t claimed;
    uint32_t carried;
};

// The grandchild: the peer, its port written to `out`, until it is killed.
[[noreturn]] void Serve(int out, const Reply& reply)
{
    CorbaTest::GiopPeer peer;
    peer.AnswerLists(CorbaTest::GiopPeer::GpsList(reply.claimed, reply.carried), reply.carried < reply.claimed);
    const unsigned port = peer.Port();
    if (write(out, &port, sizeof port) != sizeof port)
        _exit(1);
    for (;;)
        pause();
}

[[noreturn]] void Measure(const Reply& reply)
{
    int ports[2];
    if (pipe(ports) != 0)
        _exit(1);
    pid_t server = fork();
    if (server == 0)
        Serve(ports[1], reply);
    unsigned port = 0;
    if (read(ports[0], &port, sizeof port) != sizeof port)
        _exit(1);

    TestSupport::TempFolder folder;
    TestSupport::ScopedEnv dataHome("XDG_DATA_HOME", folder.Path().c_str());
    Common::InterfacePtr<Vaultra::IDatabase> db(Vaultra::DatabaseFactory::CreateCORBAInstance("127.0.0.1", port));
    const long before = ReplyMemory::PeakKb();
    const auto start = std::chrono::steady_clock::now();
    std::vector<CommonData::GPSData> records;
    Vaultra::IDatabase::Collisions collisions;
    const bool read = db && db->GetGPSDataList(1, records, nullptr, nullptr, false, collisions);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long after = ReplyMemory::PeakKb();
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    // GIOP header and reply header, then the result and the claimed length.
    const double bytes = 24.0 + 8.0 + 40.0 * reply.carried + (reply.carried == reply.claimed ? 4 : 0);
    ReplyMemory::Report(reply.name, bytes,
                        std::string(read ? "succeeded" : "failed") + ", " + std::to_string(records.size()) + " records",
                        seconds, before, after);
    _exit(0);
}

}  // namespace

int main()
{
    const uint32_t limit = static_cast<uint32_t>(Vaultra::Remote::kMaxItemsPerList);
    const std::vector<Reply> replies = {
        {"largest allowed: a month of GPS records", limit, limit},
        {"16,777,216 records claimed, none sent", 16777216u, 0},
        {"one record beyond the limit claimed, none sent", limit + 1, 0},
    };
    ReplyMemory::EachInItsOwnProcess(replies, Measure);
    return 0;
}
