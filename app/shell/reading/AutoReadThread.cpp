#include "app/shell/reading/AutoReadThread.h"

#include "app/shell/reading/PreparedArchiver.h"
#include "app/shell/settings/ConnectionSettings.h"

using Lock = std::lock_guard<std::recursive_mutex>;

AutoReadThread::AutoReadThread(Common::InterfacePtr<Vaultra::IDatabase>& database, QObject* parent)
    : QThread(parent), database_(database)
{
}

AutoReadThread::~AutoReadThread()
{
    stop();
    wait();
}

void AutoReadThread::start(Priority priority)
{
    // Cleared here, not in the thread, so that a stop requested right after
    // the start is never lost.
    stopRequested_ = false;
    // Read here: the stored password is read on the application's thread,
    // which may be waiting for this one.
    loadDatabaseSettings(settings_);
    QThread::start(priority);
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
    for (const CommonData::Device& object : listed) {
        if (countdowns_.emplace(object.SN, 0).second)
            records_[object.SN] = object;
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
        if (entry.second != 0)
            continue;
        const CommonData::Device object = records_[entry.first];
        if (archiver.ArchiveDevice(object)) {
            Lock hold(lock_);
            countdowns_[entry.first] = period_;
        }
    }
}

void AutoReadThread::run()
{
    if (!database_)
        return;
    Common::InterfacePtr<ArchiverService::IArchiver> archiver = preparedArchiver(settings_);
    if (!archiver)
        return;

    while (!stopRequested_) {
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
        pause();
    }
}
