#pragma once
// Automatic reading: lists the database's objects again and again and reads
// each one through the archiver whenever its countdown has run out. A
// successful read restarts the object's countdown at 300 s, which the GUI
// thread counts down once a second (updateTimes); a failed one leaves the
// object due on the next pass.

#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "archiver/IArchiver.h"
#include "common/CommonData.h"
#include "common/InterfacePtr.h"
#include "database/IDatabase.h"

class AutoReadThread : public QThread {
    Q_OBJECT

public:
    // Keeps its own reference to `database`, the instance it lists the objects
    // with for its whole life; without one a run ends at once.
    AutoReadThread(Common::InterfacePtr<Vaultra::IDatabase>& database, QObject* parent);
    // Stops the reader and waits for its pass to end, however long that takes:
    // a running thread must not be destroyed.
    ~AutoReadThread() override;

    // Clears an earlier stop request, takes the stored database settings for
    // the archiver, then starts the thread; the countdowns and records of
    // earlier runs carry over.
    void start(Priority priority = InheritPriority);
    // Asks the thread to end before its next pass, ending a pause at once;
    // returns at once.
    void stop();
    // The pause between passes and after a failed object list (500 ms).
    void setPassPause(std::chrono::milliseconds pause);

public slots:
    void updateTimes();

protected:
    void run() override;

private:
    // Adds the objects not seen before, due at once, with their records as
    // listed now.
    void merge(const std::vector<CommonData::Device>& listed);
    // Reads every object whose countdown was 0 when the pass began, in
    // ascending order of serial number.
    void readDueObjects(ArchiverService::IArchiver& archiver);
    // Sleeps the pass pause unless a stop is requested meanwhile.
    void pause();

    std::atomic<bool> stopRequested_{false};
    const int period_ = 300;
    Common::InterfacePtr<Vaultra::IDatabase> database_;
    // Seconds left per serial number; shared with the GUI thread.
    std::map<int, int> countdowns_;
    // The record of each object as first listed; the worker's own.
    std::map<int, CommonData::Device> records_;
    std::recursive_mutex lock_;

    std::mutex pauseMutex_;
    std::condition_variable pauseWake_;
    std::chrono::milliseconds pause_{500};
    // For the archiver, as stored when the run was started.
    DatabaseSettings settings_;
};
