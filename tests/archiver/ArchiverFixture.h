#pragma once
// An archiver (the process's one, made anew for each test) on a database of the
// test's own, a simulated logger behind port "SIM1", and a journal ring on it
// whose records are integer tag 1 with a running number, so that the database
// shows which records arrived and how often.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "archiver/IArchiver.h"
#include "database/IDatabase.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/devices/LineFixture.h"
#include "tests/devices/sim/SimJournal.h"

namespace ArchiverTests {

using Common::InterfacePtr;
using Ints = std::vector<int>;
using Strings = std::vector<std::string>;

const int kSN = 4021;
const uint32_t kRecordTime = Sim::TimeWord(2022, 3, 4, 5, 6, 7);

struct Position {
    int framePtr = 0;
    int rotationCount = 0;
    int sessionID = 0;
};

bool operator==(const Position& a, const Position& b);
std::ostream& operator<<(std::ostream& out, const Position& position);

class ArchiverTest : public DeviceTests::LineTest {
protected:
    ArchiverTest();
    ~ArchiverTest() override;

    // A database at `path_`, handed to the archiver, with an object row for
    // each serial number.
    void UseTestDatabase(const Ints& objects = {kSN});
    // The object as the desktop program hands it over.
    CommonData::Device Object(int sn = kSN, bool clearAfterRead = false) const;

    // A logger at `sn` with an empty journal ring (session 1 unless told).
    Sim::JournalRing& AddRing(int frameSize, int frameCount, int sn = kSN, int session = 1, int rotationCount = 0,
                              Sim::FullRing fullRing = Sim::FullRing::LastSlot);
    // Writes `count` records into the ring, numbered on from the last.
    void Write(int count, int sn = kSN);
    // The time of record `number`: kRecordTime, or with `timedRecords_` that
    // many seconds later.
    uint32_t RecordTimeOf(int number) const;
    // Every record written to the ring of `sn`, in order.
    const Ints& Written(int sn = kSN) { return logger(sn).written; }
    // The ring's current pointers, as a completed read stores them.
    Position DevicePosition(int sn = kSN);
    // The numbered records in the ring's flash, from its write pointer round:
    // what a read of the whole ring stores, in order.
    Ints InFlash(int sn = kSN);

    bool Archive(bool clearAfterRead = false, int sn = kSN);
    // The archiver made anew with the settings it had, as by the program's
    // restart.
    void RestartArchiver();
    // The numbers of the integer tag records stored for `sn`, in storage order.
    Ints StoredRecords(int sn = kSN);
    // The same as the reports read them, through db_ with the collision
    // check: records whose time goes back are withheld, their spans in
    // `collisions`.
    Ints CheckedRecords(Vaultra::IDatabase::Collisions& collisions, int sn = kSN);
    // The stored read position; -1s when the device has none.
    Position StoredPosition(int sn = kSN);
    // Whether the clear command went to a logger since the log was cleared.
    bool LoggerCleared() const;

    TestSupport::DirectConnection& Direct();
    // Archiver.log, each record as "(Level) - message", UTF-8.
    Strings LogRecords() const;
    bool Logged(const std::string& record) const;
    std::string ArchiverLog() const;
    std::string VaultraLog() const;

    InterfacePtr<ArchiverService::IArchiver> archiver_;
    // Records written a second apart, so that their order shows in time.
    bool timedRecords_ = false;
    std::string path_;
    DatabaseSettings settings_;
    InterfacePtr<Vaultra::IDatabase> db_;
    // The server Direct() reaches the database through; none: the file.
    std::string directServer_;

private:
    struct RingLogger {
        std::unique_ptr<Sim::JournalRing> ring;
        Ints written;
        int next = 0;
    };
    RingLogger& logger(int sn);

    std::vector<std::pair<int, RingLogger>> rings_;
    std::unique_ptr<TestSupport::DirectConnection> direct_;
};

// The numbers first, first + 1, ..., last - 1.
Ints Range(int first, int last);
// The `count` last numbers of `numbers`.
Ints Last(const Ints& numbers, size_t count);
Ints Join(Ints a, const Ints& b);
// The numbers of `records` that `stored` lacks.
Ints Missing(const Ints& records, const Ints& stored);
// The numbers `stored` holds more than once, each once, in order.
Ints Twice(Ints stored);

}  // namespace ArchiverTests
