#include "app/shell/connection/CurrentDatabase.h"

#include <sys/stat.h>

#include <QFile>
#include <QStringList>
#include <string>
#include <vector>

#include "app/shell/connection/DatabaseConnection.h"
#include "app/shell/connection/LocalDatabaseFile.h"
#include "app/shell/core/DesktopHelpers.h"
#include "app/shell/settings/ConnectionSettings.h"
#include "app/views/ReadFailure.h"
#include "common/Paths.h"
#include "database/FailureReason.h"
#include "database/StaleEngineLock.h"
#include "database/UnwrittenDatabase.h"
#include "database/WaitStop.h"

namespace {

std::string makerFolder(const std::string& dataFolder)
{
    return dataFolder.empty() ? std::string() : dataFolder + "/" + Common::kMakerFolder;
}

bool isFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The lock stays until every process that keeps its file open has ended: the
// box names them, and says how the database comes back.
QString staleLockReason(const std::string& lockFile, const std::vector<Vaultra::StaleEngineLockKeeper>& keepers)
{
    QString text = QStringLiteral("Блокировку базы данных оставил завершённый процесс: ") +
                   QFile::decodeName(lockFile.c_str()) + QLatin1Char('\n');
    QStringList named;
    for (const Vaultra::StaleEngineLockKeeper& keeper : keepers)
        named << (keeper.name.empty()
                      ? QString::number(keeper.pid)
                      : QStringLiteral("%1 (%2)").arg(keeper.pid).arg(QString::fromLocal8Bit(keeper.name.c_str())));
    if (named.isEmpty())
        text += QStringLiteral(
            "Процессы, которые держат файл блокировки открытым, этой программе не видны "
            "(они другого пользователя или уже завершились). Когда их не останется, база данных освободится.");
    else
        text += QStringLiteral("Файл блокировки держат открытым процессы: ") + named.join(QStringLiteral(", ")) +
                QStringLiteral(".\nЗакройте их: когда файл никто не держит открытым, база данных освобождается.");
    return text + QStringLiteral(" Затем подключитесь снова (\"Подключиться к базе данных\").");
}

// The database that refused, named as a read failure names it (no password),
// and the reason the database library gave, when it gave one.
QString refusedBy(const DatabaseSettings& wanted, const std::string& cause)
{
    // As the instance's GetConnectionInfo would give them.
    std::string server = wanted.server;
    std::string file;
    if (wanted.connectionType == ArchiverService::connectionCORBA)
        server = (server.empty() ? std::string("localhost") : server) + ":" + std::to_string(wanted.port);
    else if (wanted.connectionType == ArchiverService::connectionLocal)
        file = wanted.database;
    const QString name = databaseName(server, file);
    QString text = QStringLiteral("Не возможно подключиться к базе данных");
    if (!name.isEmpty())
        text += QLatin1Char(' ') + name;
    if (!cause.empty())
        text += QStringLiteral("\nПричина: ") + QFile::decodeName(cause.c_str());
    return text;
}

}  // namespace

CurrentDatabase::CurrentDatabase(const QString& programFolder, QObject* parent)
    : QObject(parent), programFolder_(programFolder)
{
}

// The instance stays connected: others in the process may still share it.
CurrentDatabase::~CurrentDatabase() = default;

bool CurrentDatabase::localFileReady(const DatabaseSettings& settings, bool& createIfMissing)
{
    createIfMissing = true;
    if (settings.connectionType != 0 || !settings.server.empty())
        return true;
    const bool seen = localFilesSeen_.count(settings.database) > 0;
    if (isFile(settings.database)) {
        // What a first start killed while it created the database left there
        // is no database yet: it is made anew in its place.
        if (!seen && Vaultra::IsUnwrittenDatabaseFile(settings.database))
            return true;
        localFilesSeen_.insert(settings.database);
        // Should it go before the connection is made, it is not made anew.
        createIfMissing = false;
        return true;
    }
    if (!seen)
        return true;
    // Moved or deleted while the program ran: an empty database in its place
    // would look as if every object had gone.
    failure_ = QStringLiteral("Файл базы данных не найден: ") + QFile::decodeName(settings.database.c_str());
    return false;
}

QString CurrentDatabase::refusalReason(const DatabaseSettings& wanted, const std::string& cause)
{
    if (wanted.connectionType != 0 || !wanted.server.empty() || wanted.database.empty())
        return refusedBy(wanted, cause);
    // Something that is no database file stands in its place.
    std::string named;
    const std::string refused = Vaultra::LocalDatabaseRefusal(wanted.database, named);
    if (!refused.empty())
        return QString::fromUtf8(refused.c_str()) + QFile::decodeName(named.c_str());
    // A second copy of the program: the first one's engine holds the file.
    if (openedByAnotherEngine(wanted.database))
        return QStringLiteral("База данных открыта другой копией программы или другим процессом: ") +
               QFile::decodeName(wanted.database.c_str());
    // A copy killed in the middle of its connect, whose lock another process
    // keeps: every connect would wait for it.
    std::string lockFile;
    std::vector<Vaultra::StaleEngineLockKeeper> keepers;
    if (Vaultra::FindStaleEngineLock(lockFile, keepers))
        return staleLockReason(lockFile, keepers);
    // One that hangs while it attaches, or anyone holding the folder.
    if (folderHeldByAnother(wanted.database))
        return QStringLiteral("Папка базы данных занята другой копией программы или другим процессом: ") +
               QFile::decodeName(Common::FolderToOpen(wanted.database).c_str());
    return refusedBy(wanted, cause);
}

bool CurrentDatabase::open()
{
    release();
    failure_.clear();
    stopped_ = false;
    DatabaseSettings wanted;
    // What the library gives as its reason when it refuses.
    Vaultra::FailureReason cause;
    try {
        if (!prepared_) {
            prepareLocalDatabase(makerFolder(userAppDataPath()), makerFolder(commonAppDataPath()),
                                 QFile::encodeName(programFolder_ + QStringLiteral("/Archiver.fdb")).toStdString());
            prepared_ = true;
        }
        loadDatabaseSettings(wanted);
        bool createIfMissing = true;
        if (localFileReady(wanted, createIfMissing)) {
            instance_ = createDatabase(wanted.connectionType, wanted.server.c_str(), unsigned(wanted.port),
                                       wanted.user.c_str(), wanted.password.c_str(), createIfMissing);
            if (instance_) {
                settings_ = wanted;
                if (wanted.connectionType == 0 && wanted.server.empty())
                    localFilesSeen_.insert(wanted.database);
            }
        }
    } catch (...) {
        instance_ = nullptr;
    }
    // A wait for the folder that a stop ended is no busy folder.
    stopped_ = !instance_ && Vaultra::WaitStop::Requested();
    if (!instance_ && failure_.isEmpty() && !stopped_)
        failure_ = refusalReason(wanted, cause.Text());
    emit changed();
    return bool(instance_);
}

void CurrentDatabase::close()
{
    if (!instance_)
        return;
    release();
    emit changed();
}

void CurrentDatabase::release()
{
    if (!instance_)
        return;
    emit aboutToClose();
    Common::InterfacePtr<Vaultra::IDatabase> closing = instance_;
    instance_ = nullptr;
    settings_ = DatabaseSettings();
    try {
        closing->Disconnect();
    } catch (...) {
    }
}
