#pragma once
// Automatic reading: lists the database's objects again and again and reads
// each one through the archiver whenever its countdown has run out. A
// successful read restarts the object's countdown at 300 s, which the GUI
// thread counts down once a second (updateTimes); a failed one leaves the
// object due on the next pass. An object that has left the database leaves
// the schedule.

#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>

#include "archiver/IArchiver.h"
#include "common/CommonData.h"
#include "common/InterfacePtr.h"
#include "database/IDatabase.h"

class AutoReadThread : public QThread {
    Q_OBJECT

public:
    explicit AutoReadThread(QObject* parent);
    // Stops the reader and waits for it to end: a running thread must not be
    // destroyed.
    ~AutoReadThread() override;

    // Clears an earlier stop request and starts reading the objects of
    // `database` into it, the archiver given `settings` (those `database` was
    // opened with); the countdowns of earlier runs on the same database carry
    // over.
    // False, starting nothing, without a database or while still running.
    bool start(const Common::InterfacePtr<Vaultra::IDatabase>& database, const DatabaseSettings& settings);
    // Asks the thread to end, giving up the object it reads at the next attempt
    // (nothing of it is stored) and ending a pause at once; returns at once.
    void stop();
    bool stopRequested() const { return stopRequested_; }
    // The pause between passes and after a failed object list (500 ms).
    void setPassPause(std::chrono::milliseconds pause);
    // Called on the reading thread at the end of each pass, with whether the
    // objects could be listed.
    void setPassObserver(std::function<void(bool listed)> observer);

public slots:
    void updateTimes();

protected:
    void run() override;

private:
    // Adds the objects not seen before, due at once, takes every object's
    // record as listed now, and drops those no longer listed.
    void merge(const std::vector<CommonData::Device>& listed);
    // Reads every object whose countdown was 0 when the pass began, in
    // ascending order of serial number, until a stop is requested.
    void readDueObjects(ArchiverService::IArchiver& archiver);
    // Sleeps the pass pause unless a stop is requested meanwhile.
    void pause();

    std::atomic<bool> stopRequested_{false};
    const int period_ = 300;
    // The database of this run; released when the run ends.
    Common::InterfacePtr<Vaultra::IDatabase> database_;
    // Seconds left per serial number; shared with the GUI thread.
    std::map<int, int> countdowns_;
    // The record of each object as last listed; the worker's own.
    std::map<int, CommonData::Device> records_;
    std::recursive_mutex lock_;

    std::mutex pauseMutex_;
    std::condition_variable pauseWake_;
    std::chrono::milliseconds pause_{500};
    std::function<void(bool)> passObserver_;
    // For the archiver: the settings of this run's database, kept after it to
    // tell whether the next run is on the same one.
    DatabaseSettings settings_;
};
