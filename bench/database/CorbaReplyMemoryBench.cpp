// The CORBA twin of soap_reply_memory_bench: the time and memory one list
// read takes for hostile list replies (a length claimed in the first of
// several fragments that never come), next to the largest reply the client
// accepts.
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

// The list readers the replies answer.
enum class List { Gps, Diesel };

struct Reply {
    const char* name;
    List list;
    uint32_t claimed;
    uint32_t carried;
};

std::string Body(const Reply& reply)
{
    return reply.list == List::Gps ? CorbaTest::GiopPeer::GpsList(reply.claimed, reply.carried)
                                   : CorbaTest::GiopPeer::DieselList(reply.claimed, reply.carried);
}

// The records read, or -1 when the read failed.
long Read(Vaultra::IDatabase& db, List list)
{
    Vaultra::IDatabase::Collisions collisions;
    if (list == List::Gps) {
        std::vector<CommonData::GPSData> records;
        return db.GetGPSDataList(1, records, nullptr, nullptr, false, collisions) ? long(records.size()) : -1;
    }
    std::vector<CommonData::DieselData> records;
    return db.GetDieselDataList(1, 2, records, nullptr, nullptr, false, collisions) ? long(records.size()) : -1;
}

// The grandchild: the peer, its port written to `out`, until it is killed. A
// list that claims more than it carries is the first of fragments that never
// come; the peer then hangs up, so that a claim the client takes ends at once
// and not at the call's time-out.
[[noreturn]] void Serve(int out, const Reply& reply)
{
    CorbaTest::GiopPeer peer;
    const bool partial = reply.carried < reply.claimed;
    peer.AnswerLists(Body(reply), partial, partial);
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
    const long read = db ? Read(*db, reply.list) : -1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long after = ReplyMemory::PeakKb();
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    // GIOP header and reply header, then the body as far as it is sent.
    const double bytes = 24.0 + static_cast<double>(Body(reply).size());
    ReplyMemory::Report(reply.name, bytes,
                        read < 0 ? std::string("failed, 0 records") : "succeeded, " + std::to_string(read) + " records",
                        seconds, before, after);
    _exit(0);
}

}  // namespace

int main()
{
    const uint32_t limit = static_cast<uint32_t>(Vaultra::Remote::kMaxItemsPerList);
    const std::vector<Reply> replies = {
        {"largest allowed: a month of GPS records", List::Gps, limit, limit},
        {"16,777,216 records claimed, none sent", List::Gps, 16777216u, 0},
        {"one record beyond the limit claimed, none sent", List::Gps, limit + 1, 0},
        {"diesel records claimed at the limit, none sent", List::Diesel, limit, 0},
    };
    ReplyMemory::EachInItsOwnProcess(replies, Measure);
    return 0;
}
