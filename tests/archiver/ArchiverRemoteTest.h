#pragma once
// The archiver on a remote back-end: the simulated logger's journal goes
// through the service into its database. Each back-end has a program of its
// own, since the archiver keeps its first connection for the life of the
// process.

#include <string>

#include "tests/archiver/ArchiverFixture.h"

namespace ArchiverTests {

class ArchiverRemoteTest : public ArchiverTest {
protected:
    // With db_ on the service: archives the journal twice through the archiver
    // set to `connectionType`, `server` and `port`, and checks that every
    // record arrived once, with the read position, and that no password
    // reached a log.
    void ArchiveTwiceThrough(int connectionType, const std::string& server, int port = 0);
    // With db_ on the service: the service fails the transaction's start or
    // commit for device `sn` (TransactionFaults); the archive fails, nothing
    // of it is stored, the position stays and the logger is not cleared.
    void ExpectAFailedTransactionToKeepEverything(int sn, const char* archiverError, int connectionType,
                                                  const std::string& server, int port = 0);

private:
    // Points the archiver at the service.
    void UseService(int connectionType, const std::string& server, int port);
};

}  // namespace ArchiverTests
