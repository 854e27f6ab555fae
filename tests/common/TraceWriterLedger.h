#pragma once
// What two writers of one trace log share while they write: how many records
// each has written, and for every record how many of the other's
// were written before it began. The writers are two processes (the ledger is
// then a file both map) or two threads.

#include <sched.h>

#include <atomic>
#include <cstdio>
#include <functional>

namespace TraceTest {

const int kWriters = 2;
const int kRecordsEach = 3000;

struct Ledger {
    std::atomic<int> written[kWriters];
    int otherWritten[kWriters][kRecordsEach];
};

// The writers' names in the log, by index.
inline const char* WriterName(int writer)
{
    return writer == 0 ? "A" : "B";
}

// A writer runs at most this many records ahead of the other, so that their
// records mix however the two are scheduled.
const int kLead = 4;

// Writes writer `me`'s records with `write`, keeping pace with the other.
inline void WriteRecords(Ledger& ledger, int me, const std::function<void(int record, int otherWritten)>& write)
{
    const int other = 1 - me;
    for (int record = 0; record < kRecordsEach; ++record) {
        while (ledger.written[other] < record - kLead)
            sched_yield();
        const int seen = ledger.written[other];
        ledger.otherWritten[me][record] = seen;
        write(record, seen);
        ledger.written[me] = record + 1;
    }
}

}  // namespace TraceTest
