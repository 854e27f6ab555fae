#include "archiver/ArchiverImpl.h"

#include "archiver/ArchiverSettings.h"
#include "common/Credentials.h"
#include "common/Paths.h"
#include "database/DatabaseFactory.h"

namespace ArchiverService {

using Common::Tracing::Trace;
using Common::Tracing::TraceDebug;
using Common::Tracing::TraceError;
using Common::Tracing::TraceMessage;

namespace {

const int kTraceFlags = 1;
const int kTraceMinLevel = 10;
// For the reads nobody stops.
const std::atomic<bool> kNeverStopped{false};

}  // namespace

ArchiverImpl::ArchiverImpl()
    : settings_(DefaultSettings()), unsettled_(Common::MakerFilePath(Common::GetAppDataFolder(), "Archiver.unsettled"))
{
    // No log is kept when there is no user data folder.
    std::string path = Common::MakerFilePath(Common::GetAppDataFolder(), "Archiver.log");
    Open("Archiver", kTraceFlags, kTraceMinLevel, path.empty() ? nullptr : path.c_str());
    SetEnabled(true);
    SetName("");
}

bool ArchiverImpl::GetParams(DatabaseSettings& settings)
{
    std::lock_guard<std::mutex> lock(mutex_);
    settings = settings_;
    return true;
}

bool ArchiverImpl::SetParams(const DatabaseSettings& settings)
{
    Trace(this, TraceDebug, "Установка параметров и подключение к базе данных");
    Common::InterfacePtr<Vaultra::IDatabase> held;
    bool sameDatabase = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        settings_ = settings;
        held = database_;
        sameDatabase = SameDatabase(settings, connectedWith_);
    }
    // The caller names the database to store into: a connection to another
    // one, or one closed since, is let go, and the next operation connects as
    // the settings say. Asked outside the lock: the database may be waiting
    // for another thread's transaction, which may need the lock.
    if (held && !(sameDatabase && held->IsConnected())) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (database_.Get() == held.Get())
            database_ = nullptr;
    }
    // The password stays out of the trace.
    Trace(this, TraceDebug, "Тип подключения: %s, сервер: %s, пользователь: %s, база данных: %s",
          ConnectionTypeText(settings.connectionType), Common::WithoutCredentials(settings.server).c_str(),
          settings.user.c_str(), settings.database.c_str());
    return true;
}

Vaultra::IDatabase* ArchiverImpl::CreateDatabase(const DatabaseSettings& settings)
{
    switch (settings.connectionType) {
    case connectionLocal:
        return Vaultra::DatabaseFactory::CreateLocalInstance(settings.server.c_str(), settings.database.c_str(),
                                                             settings.user.c_str(), settings.password.c_str(),
                                                             true);
    case connectionSOAP: return Vaultra::DatabaseFactory::CreateSOAPInstance(settings.server.c_str());
    case connectionCORBA:
        return Vaultra::DatabaseFactory::CreateCORBAInstance(settings.server.c_str(),
                                                             static_cast<unsigned int>(settings.port));
    default: return nullptr;
    }
}

Common::InterfacePtr<Vaultra::IDatabase> ArchiverImpl::ConnectDatabase(std::string& remoteKey)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!database_) {
        database_ = CreateDatabase(settings_);
        connectedWith_ = settings_;
    }
    const DatabaseSettings& used = connectedWith_;
    remoteKey = used.connectionType == connectionLocal
                    ? std::string()
                    : UnsettledRuns::DatabaseKey(used.connectionType, used.server, used.port, used.database);
    if (!database_)
        Trace(this, TraceError, "Ошибка объекта базы данных");
    return database_;
}

void ArchiverImpl::ArchiveOnce()
{
    Trace(this, TraceMessage, "Архивирование единожды");
    // One database for the whole pass.
    std::string remoteKey;
    Common::InterfacePtr<Vaultra::IDatabase> database = ConnectDatabase(remoteKey);
    if (!database)
        return;
    std::vector<CommonData::Device> devices;
    if (!database->GetDeviceList(devices)) {
        Trace(this, TraceError, "Невозможно прочитать список устройств");
        return;
    }
    Trace(this, TraceDebug, "Количество устройств: %d", int(devices.size()));
    for (const CommonData::Device& device : devices)
        ArchiveJournal(database, remoteKey, device, kNeverStopped);
}

bool ArchiverImpl::ArchiveDevice(const CommonData::Device& device)
{
    return ArchiveDeviceUntilStopped(device, kNeverStopped);
}

bool ArchiverImpl::ArchiveDeviceUntilStopped(const CommonData::Device& device, const std::atomic<bool>& stop)
{
    Trace(this, TraceMessage, "Архивирование устройства: %d", device.SN);
    NoteWrittenOver(device.SN, 0);
    // The run's records, its position and the check before the clear all go
    // to the database taken here, whatever SetParams says meanwhile.
    std::string remoteKey;
    Common::InterfacePtr<Vaultra::IDatabase> database = ConnectDatabase(remoteKey);
    if (!database)
        return false;
    return ArchiveJournal(database, remoteKey, device, stop);
}

int ArchiverImpl::GetWrittenOverCount(int sn)
{
    std::lock_guard<std::mutex> lock(writtenOverMutex_);
    const auto found = writtenOver_.find(sn);
    return found == writtenOver_.end() ? 0 : found->second;
}

void ArchiverImpl::NoteWrittenOver(int sn, int count)
{
    std::lock_guard<std::mutex> lock(writtenOverMutex_);
    writtenOver_[sn] = count;
}

}  // namespace ArchiverService
