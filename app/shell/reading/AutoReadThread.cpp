#include "app/shell/reading/AutoReadThread.h"

#include <set>

#include "app/shell/reading/PreparedArchiver.h"
#include "database/WaitStop.h"

using Lock = std::lock_guard<std::recursive_mutex>;

AutoReadThread::AutoReadThread(QObject* parent) : QThread(parent) {}

AutoReadThread::~AutoReadThread()
{
    stop();
    wait();
}

bool AutoReadThread::start(const Common::InterfacePtr<Vaultra::IDatabase>& database, const DatabaseSettings& settings)
{
    if (!database || isRunning())
        return false;
    // Cleared here, not in the thread, so that a stop requested right after
    // the start is never lost.
    stopRequested_ = false;
    // Serial numbers of another database name other objects: none of their
    // countdowns or records carry over.
    if (!SameDatabase(settings, settings_)) {
        Lock hold(lock_);
        countdowns_.clear();
        records_.clear();
    }
    database_ = database;
    settings_ = settings;
    QThread::start(InheritPriority);
    return true;
}

void AutoReadThread::stop()
{
    {
        std::lock_guard<std::mutex> hold(pauseMutex_);
        stopRequested_ = true;
    }
    pauseWake_.notify_all();
}

void AutoReadThread::setPassPause(std::chrono::milliseconds pause)
{
    std::lock_guard<std::mutex> hold(pauseMutex_);
    pause_ = pause;
}

void AutoReadThread::setPassObserver(std::function<void(bool listed)> observer)
{
    passObserver_ = std::move(observer);
}

void AutoReadThread::updateTimes()
{
    Lock hold(lock_);
    for (auto& entry : countdowns_) {
        if (entry.second > 0)
            --entry.second;
    }
}

void AutoReadThread::pause()
{
    std::unique_lock<std::mutex> hold(pauseMutex_);
    pauseWake_.wait_for(hold, pause_, [this] { return stopRequested_.load(); });
}

void AutoReadThread::merge(const std::vector<CommonData::Device>& listed)
{
    Lock hold(lock_);
    std::set<int> present;
    for (const CommonData::Device& object : listed) {
        present.insert(object.SN);
        countdowns_.emplace(object.SN, 0);
        // The operator may have changed its port, device settings or
        // clearing since the last pass.
        records_[object.SN] = object;
    }
    // A removed object would otherwise be read for ever: its records can no
    // longer be stored, so it would stay due.
    for (auto entry = countdowns_.begin(); entry != countdowns_.end();) {
        if (present.count(entry->first)) {
            ++entry;
        } else {
            records_.erase(entry->first);
            entry = countdowns_.erase(entry);
        }
    }
}

void AutoReadThread::readDueObjects(ArchiverService::IArchiver& archiver)
{
    std::map<int, int> snapshot;
    {
        Lock hold(lock_);
        snapshot = countdowns_;
    }
    for (const auto& entry : snapshot) {
        // One object's read is the longest a stop waits.
        if (stopRequested_)
            return;
        if (entry.second != 0)
            continue;
        const CommonData::Device object = records_[entry.first];
        if (archiver.ArchiveDeviceUntilStopped(object, stopRequested_)) {
            Lock hold(lock_);
            countdowns_[entry.first] = period_;
        }
    }
}

void AutoReadThread::run()
{
    // Also an attach of the archiver's that waits for the database's folder.
    Vaultra::WaitStop waitStop(&stopRequested_);
    Common::InterfacePtr<ArchiverService::IArchiver> archiver = preparedArchiver(settings_);
    while (archiver && !stopRequested_) {
        std::vector<CommonData::Device> listed;
        bool listedAll = false;
        try {
            listedAll = database_->GetDeviceList(listed);
        } catch (...) {
            listedAll = false;
        }
        if (listedAll) {
            merge(listed);
            readDueObjects(*archiver);
        }
        if (passObserver_)
            passObserver_(listedAll);
        pause();
    }
    // Nothing of this run keeps the database it was started on.
    database_ = nullptr;
}
