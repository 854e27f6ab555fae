#pragma once
// What the reading tests share: the program's folders and settings in a
// temporary home, the program's local database with its objects, and one
// simulated logger behind port "SIM1" whose loggers keep journals of integer
// tag 1 records numbered from 0, so the database shows which records arrived
// and how often. The archiver is the process's own: it stores where the
// settings it is handed point.

#include <QPointer>
#include <QThread>
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "archiver/IArchiver.h"
#include "common/CommonData.h"
#include "common/InterfacePtr.h"
#include "database/IDatabase.h"
#include "devices/Progress.h"
#include "tests/devices/sim/SimJournal.h"

namespace ReadingTests {

using Ints = std::vector<int>;

const char* const kPort = "SIM1";
const int kBaudRate = 9600;
// A reply takes well under a millisecond; a silent address costs four of
// these per read.
const unsigned kLineTimeoutMs = 250;

// Sets the environment (folders, offscreen Qt) and runs every test.
int RunTests(int argc, char** argv);
// The temporary home of this test program.
std::string Home();

// The program's local database, as the shell connects to it, with an object
// on "SIM1" for each serial number (named "Объект <sn>" unless `names` says).
Common::InterfacePtr<Vaultra::IDatabase> ProgramDatabase(const Ints& serials,
                                                         const std::map<int, std::string>& names = {});
CommonData::Device Object(int sn);
// The settings of the program's database as the stored settings name it.
DatabaseSettings ProgramSettings();

// Loggers behind one port, "SIM1" unless told.
class Loggers {
public:
    explicit Loggers(const char* port = kPort);
    ~Loggers();

    // A logger at `sn` with `records` journal records; its battery bit says
    // `batteryNormal`.
    void Serve(int sn, int records, bool batteryNormal = true);
    // More records on the logger at `sn`.
    void Write(int sn, int count);
    // Every number written to the journal of `sn`.
    Ints Written(int sn) const;

    // The addresses asked, in order, each run of requests to one address
    // counted once.
    Ints Visits() const;
    // Requests sent to `sn`.
    int RequestsTo(int sn) const;

    Sim::Logger logger;

private:
    struct Journal {
        std::unique_ptr<Sim::JournalRing> ring;
        Ints written;
    };
    std::map<int, Journal> journals_;
};

// Holds the first journal read that the process's archiver reports on at its
// first frame, before the frame is read, until `release` says true (asked on
// the reading thread), so that a test can act in the middle of a read.
class FrameGate : public ProgressCallbackImpl {
public:
    explicit FrameGate(std::function<bool()> release);
    ~FrameGate() override;
    // Whether a read got to the gate.
    bool Reached() const { return reached_; }
    void OnProgress(int current, int total) override;

private:
    std::function<bool()> release_;
    std::atomic<bool> reached_{false};
};

// A reading thread that a close should have let go while its read was held
// (`hung`): whether it still ran when asked. Its read then goes on, and the
// thread, which nobody else destroys, is waited for and deleted.
bool WasLetGo(QPointer<QThread> thread, std::atomic<bool>& hung);

// The integer tag 1 values stored for `sn`, in ascending order.
Ints StoredRecords(Vaultra::IDatabase* database, int sn);

}  // namespace ReadingTests
