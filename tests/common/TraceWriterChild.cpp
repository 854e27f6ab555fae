// One of two processes writing one trace log: writes its records through the
// library's writer and exits, which closes the log.
// Arguments: the log, the writer's index, the log's size limit, the ledger.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "common/Tracing.h"
#include "tests/common/TraceWriterLedger.h"

namespace {

class Tracer : public Common::Tracing::TracingObjectImpl {};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        fprintf(stderr, "usage: %s <log> <writer> <size limit> <ledger>\n", argv[0]);
        return 2;
    }
    const int me = atoi(argv[2]);
    const int fd = open(argv[4], O_RDWR | O_CLOEXEC);
    void* shared =
        fd < 0 ? MAP_FAILED : mmap(nullptr, sizeof(TraceTest::Ledger), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (shared == MAP_FAILED || (me != 0 && me != 1))
        return 2;
    auto& ledger = *static_cast<TraceTest::Ledger*>(shared);

    Common::Tracing::ModuleTraceFile().SetSizeLimit(strtoul(argv[3], nullptr, 10));
    Tracer tracer;
    tracer.SetName(TraceTest::WriterName(me));
    if (!tracer.Open("T", 1, 10, argv[1]))
        return 1;
    tracer.SetEnabled(true);
    TraceTest::WriteRecords(ledger, me, [&](int record, int otherWritten) {
        Common::Tracing::Trace(&tracer, 20, "record %d after %d", record, otherWritten);
    });
    return 0;
}
