#include "database/local/DatabaseImpl.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "database/firebird/Attachment.h"
#include "database/firebird/Error.h"
#include "database/firebird/LockFolder.h"
#include "database/firebird/StaleLocks.h"
#include "database/firebird/Transaction.h"
#include "database/firebird/UnwrittenFile.h"
#include "database/local/FolderLock.h"
#include "database/local/NewDatabaseFile.h"
#include "database/local/StaleLockWait.h"

namespace Vaultra {

using Common::Tracing::Trace;
using Common::Tracing::TraceError;
using Common::Tracing::TraceMessage;
using Common::Tracing::TraceWarning;

namespace {

const char* const kCharset = "WIN1252";
const int kPageSize = 8192;
const int kDialect = 3;

const char* Text(const char* text)
{
    return text ? text : "";
}

Fb::CreationParams CreationFor()
{
    Fb::CreationParams creation;
    creation.pageSize = kPageSize;
    creation.defaultCharset = kCharset;
    creation.dialect = kDialect;
    return creation;
}

}  // namespace

DatabaseImpl::DatabaseImpl() : DatabaseBackend(""), faults_(std::make_shared<Fb::CallFaults>()) {}

DatabaseImpl::~DatabaseImpl() noexcept
{
    try {
        Disconnect();
    } catch (...) {
    }
}

DatabaseImpl::AttachmentPtr DatabaseImpl::MakeDatabaseObject(const char* server, const char* database, const char* user,
                                                             const char* password,
                                                             std::shared_ptr<Fb::CallFaults> faults)
{
    try {
        Fb::ConnectionParams params;
        params.server = Text(server);
        params.database = Text(database);
        params.user = Text(user);
        params.password = Text(password);
        params.charset = kCharset;
        return std::make_shared<Fb::Attachment>(std::move(params), std::move(faults));
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool DatabaseImpl::Connect(const char* server, const char* database, const char* user, const char* password,
                           bool createIfMissing)
{
    Lock lock(mutex_);
    const char* serverName = Text(server);
    const char* databaseName = Text(database);
    Trace(this, TraceMessage, "Подкючение: %s/%s", serverName, databaseName);

    // A caller's transaction belongs to the attachment being replaced.
    EndOuterTransaction();
    database_ = MakeDatabaseObject(server, database, user, password, faults_);
    if (!database_) {
        Trace(this, TraceError, "Невозможно создать объект базы данных %s/%s", serverName, databaseName);
        return false;
    }

    std::optional<FolderLock> folderLock;
    if (!LockFolderIfEmbedded(folderLock, server, database)) {
        database_.reset();
        return false;
    }
    bool attached = false;
    bool cancelled = false;
    try {
        database_->Attach();
        attached = true;
    } catch (const std::exception& error) {
        Trace(this, TraceWarning, "Невозможно подключиться к базе данных %s/%s", serverName, databaseName);
        TraceReason(TraceWarning, error);
        // A cancel ends the connect, not only its attach.
        const auto* failure = dynamic_cast<const Fb::Error*>(&error);
        cancelled = failure && failure->Reports(isc_cancelled);
    }
    if (attached)
        return PrepareAttached(serverName, databaseName);
    if (!createIfMissing || cancelled) {
        database_.reset();
        return false;
    }

    Trace(this, TraceMessage, "Попытка создания базы данных %s/%s", serverName, databaseName);
    if (!*serverName)
        return CreateWhole(databaseName, user, password);
    try {
        database_->Create(CreationFor());
    } catch (const std::exception& error) {
        // The file may be there after all: created by another process since
        // the attach above (through a server both can be attached at once), or
        // there all along and the attach failed for another reason. Either
        // way it is a database someone else made, possibly of an earlier
        // version: it gets the upgrade before the tables it lacks, as any
        // attached database does.
        if (AttachedAgain())
            return PrepareAttached(serverName, databaseName);
        Trace(this, TraceError, "Невозможно созадать базу данных %s/%s", serverName, databaseName);
        TraceReason(TraceError, error);
        database_.reset();
        return false;
    }
    return CreateAndPrepare();
}

// An embedded database is made whole under another name and only then put
// under its own (NewDatabaseFile.h). A file already there with a page
// written is never created over: the attach failed for another reason, and
// it is attached once more, as through a server.
bool DatabaseImpl::CreateWhole(const char* path, const char* user, const char* password)
{
    if (!CreationWanted(path)) {
        if (AttachedAgain())
            return PrepareAttached("", path);
        Trace(this, TraceError, "Невозможно созадать базу данных /%s", path);
        TraceReason(TraceError,
                    Fb::Error(std::string("the file ") + path + " is there, and is no database that opens"));
        database_.reset();
        return false;
    }
    const std::string made = CreationName(path);
    // What a creation killed before left: nobody else makes it while the
    // folder is held.
    ::unlink(made.c_str());
    bool whole = false;
    try {
        database_ = MakeDatabaseObject("", made.c_str(), user, password, faults_);
        if (!database_)
            throw Fb::Error("no database object");
        database_->Create(CreationFor());
        whole = CreateBaseTables();
        database_->Detach();
        if (whole && !PutInPlace(made, path))
            throw Fb::Error("cannot rename " + made + " to " + path + ": " + std::strerror(errno));
    } catch (const std::exception& error) {
        Trace(this, TraceError, "Невозможно созадать базу данных /%s", path);
        TraceReason(TraceError, error);
        whole = false;
    }
    database_.reset();
    if (!whole) {
        ::unlink(made.c_str());
        return false;
    }
    // The whole database is in place: a failure from here on leaves it for
    // the next connect.
    try {
        database_ = MakeDatabaseObject("", path, user, password, faults_);
        if (!database_)
            throw Fb::Error("no database object");
        database_->Attach();
        return true;
    } catch (const std::exception& error) {
        Trace(this, TraceError, "Невозможно подключиться к базе данных /%s", path);
        TraceReason(TraceError, error);
        database_.reset();
        return false;
    }
}

// Whether `path` is missing, or holds only what a creation killed before
// its first page left; a file that cannot be looked at, or a link even to
// nothing, is taken as there.
bool DatabaseImpl::CreationWanted(const char* path)
{
    struct stat file {};
    return (::lstat(path, &file) != 0 && errno == ENOENT) || Fb::NoPageWritten(path);
}

// An existing database gets the upgrade and the tables it lacks. A schema that
// cannot be looked at fails the connect: a check that failed is never taken
// for a missing table, which would upgrade a current database or create
// tables over its own.
bool DatabaseImpl::PrepareAttached(const char* server, const char* database)
{
    try {
        if (UpgradeSchema()) {
            // A table that cannot be created shows in the operations on it.
            CreateBaseTables();
            return true;
        }
        Trace(this, TraceError, "Невозможно проверить структуру базы данных %s/%s", server, database);
    } catch (const std::exception& error) {
        Trace(this, TraceError, "Невозможно проверить структуру базы данных %s/%s", server, database);
        TraceReason(TraceError, error);
    }
    database_.reset();
    return false;
}

bool DatabaseImpl::LockFolderIfEmbedded(std::optional<FolderLock>& lock, const char* server, const char* database)
{
    // Through a server every process may be attached at once, and the path is
    // the server's.
    if (*Text(server))
        return true;
    if (!NoStaleEngineLock())
        return false;
    lock.emplace(Text(database));
    switch (lock->Result()) {
    case FolderLock::Outcome::Busy:
        Trace(this, TraceError, "Папка базы данных занята другим процессом: %s", lock->Folder().c_str());
        return false;
    case FolderLock::Outcome::Stopped:
        Trace(this, TraceWarning, "Ожидание папки базы данных прервано: %s", lock->Folder().c_str());
        return false;
    default:
        return true;
    }
}

bool DatabaseImpl::NoStaleEngineLock()
{
    const StaleLockWait wait(Fb::EngineLockFolder());
    switch (wait.Result()) {
    case StaleLockWait::Outcome::Stale:
        Trace(this, TraceError, "Блокировка ядра базы данных оставлена завершённым процессом %d: %s",
              int(wait.Lock().holder), wait.Lock().file.c_str());
        TraceKeepers(wait.Lock().file);
        return false;
    case StaleLockWait::Outcome::Stopped:
        Trace(this, TraceWarning, "Ожидание блокировки ядра базы данных прервано: %s", wait.Lock().file.c_str());
        return false;
    default:
        return true;
    }
}

// The processes to end for the lock to go.
void DatabaseImpl::TraceKeepers(const std::string& lockFile)
{
    std::string named;
    for (const Fb::LockKeeper& keeper : Fb::ProcessesKeeping(lockFile))
        named += (named.empty() ? "" : ", ") + std::to_string(keeper.pid) + " (" + keeper.name + ")";
    if (!named.empty())
        Trace(this, TraceError, "Файл блокировки держат открытым процессы: %s", named.c_str());
}

bool DatabaseImpl::AttachedAgain()
{
    try {
        database_->Attach();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A database just created through a server gets every table and writes
// version 1.6 itself; it needs no upgrade. (An embedded one gets them before
// it takes its name, in CreateWhole.)
bool DatabaseImpl::CreateAndPrepare()
{
    try {
        if (CreateBaseTables())
            return true;
        database_->Detach();
        return false;
    } catch (const std::exception& error) {
        Trace(this, TraceError, "Ошибка при создании базовых таблиц");
        TraceReason(TraceError, error);
        database_.reset();
        return false;
    }
}

void DatabaseImpl::Disconnect()
{
    Lock lock(mutex_);
    if (!database_)
        return;
    Trace(this, TraceMessage, "Отключение от базы данных %s", database_->Database().c_str());
    NotifyClose();
    EndOuterTransaction();
    try {
        database_->Detach();
    } catch (const std::exception& error) {
        TraceReason(TraceError, error);
    }
}

bool DatabaseImpl::CheckConnection(const char* server, const char* database, const char* user,
                                   const char* password)
{
    // Touches nothing of the instance, so it takes no lock.
    const char* serverName = Text(server);
    const char* databaseName = Text(database);
    Trace(this, TraceMessage, "Проверка связи с базой данных %s/%s", serverName, databaseName);
    AttachmentPtr probe = MakeDatabaseObject(server, database, user, password, std::make_shared<Fb::CallFaults>());
    if (!probe) {
        Trace(this, TraceError, "Невозможно создать объект базы данных %s/%s", serverName, databaseName);
        return false;
    }
    std::optional<FolderLock> folderLock;
    if (!LockFolderIfEmbedded(folderLock, server, database))
        return false;
    try {
        probe->Attach();
    } catch (const std::exception& error) {
        Trace(this, TraceError, "Невозможно связаться с базой данных %s/%s", serverName, databaseName);
        TraceReason(TraceError, error);
        return false;
    }
    bool connected = probe->IsAttached();
    if (!connected)
        Trace(this, TraceError, "Невозможно связаться с базой данных %s/%s", serverName, databaseName);
    return connected;
}

bool DatabaseImpl::IsConnected()
{
    Lock lock(mutex_);
    return database_ && database_->IsAttached();
}

void DatabaseImpl::GetConnectionInfo(std::string& server, std::string& database, std::string& user)
{
    Lock lock(mutex_);
    if (!database_)
        return;
    server = database_->Server();
    database = database_->Database();
    user = database_->User();
}

bool DatabaseImpl::StartTransaction()
{
    // Taken here and kept until CommitTransaction or RollbackTransaction, so
    // that other threads wait instead of joining the transaction.
    mutex_.lock();
    Trace(this, TraceMessage, "Старт транзакции");
    bool started = false;
    if (CheckDatabaseObject()) {
        try {
            ConnectAgainIfGivenUp();
            EndUnfinishedTransaction();
            auto transaction = std::make_shared<Fb::Transaction>(database_);
            transaction->Start();
            // An earlier outer transaction still started is rolled back here.
            transaction_ = transaction;
            outerWriteFailed_ = false;
            started = true;
        } catch (const std::exception& error) {
            Trace(this, TraceError, "Невозможно начать транзакцию");
            TraceReason(TraceError, error);
        }
    }
    if (started && !outerLockHeld_) {
        outerLockHeld_ = true;
        return true;
    }
    // Nothing started, or this thread holds the mutex for an outer transaction
    // already: keep only that one hold.
    mutex_.unlock();
    return started;
}

bool DatabaseImpl::CommitTransaction()
{
    Lock lock(mutex_);
    Trace(this, TraceMessage, "Применение транзакции");
    bool committed = false;
    if (!IsOuterTransactionActive()) {
        Trace(this, TraceError, "Транзакция не начата");
    } else if (outerWriteFailed_) {
        Trace(this, TraceError, "Невозможно применить транзакцию: запись позиции чтения в ней не выполнена");
        RollbackOuterTransaction();
    } else {
        try {
            transaction_->Commit();
            committed = true;
        } catch (const std::exception& error) {
            // A transaction that cannot commit is rolled back rather than left
            // holding the instance.
            Trace(this, TraceError, "Невозможно применить транзакцию");
            TraceReason(TraceError, error);
            TraceIfCommitReplyLost(error);
            RollbackOuterTransaction();
        }
    }
    ReleaseOuterLock();
    return committed;
}

void DatabaseImpl::RollbackTransaction()
{
    Lock lock(mutex_);
    Trace(this, TraceMessage, "Откат транзакции");
    if (!IsOuterTransactionActive())
        Trace(this, TraceError, "Транзакция не начата");
    else
        RollbackOuterTransaction();
    ReleaseOuterLock();
}

// A request whose reply was lost on the line, or never came before its
// connection was closed under it after a cancel, may have been carried out:
// the server reads what reached it, stopped or not, whatever became of the
// connection since. One refused before it went out was not.
bool DatabaseImpl::ReplyLost(const std::exception& error)
{
    const auto* failure = dynamic_cast<const Fb::Error*>(&error);
    return failure && (failure->Reports(isc_net_read_err) || failure->Reports(isc_net_write_err) ||
                       failure->Reports(isc_network_error));
}

void DatabaseImpl::TraceIfCommitReplyLost(const std::exception& error)
{
    if (ReplyLost(error))
        Trace(this, TraceWarning, "Ответ на применение транзакции не получен: она может быть применена");
}

// A caller's transaction whose rollback fails may still be open, holding what
// it wrote: an operation that joined it would read its writes as stored, and
// one that waits for its locks would wait for ever. It is kept apart, so that
// nothing joins it, and ended before anything else runs.
void DatabaseImpl::RollbackOuterTransaction()
{
    try {
        transaction_->Rollback();
    } catch (const std::exception& error) {
        Trace(this, TraceError, "Невозможно откатить транзакцию");
        TraceReason(TraceError, error);
        if (transaction_->IsStarted())
            unfinished_ = std::move(transaction_);
    }
}

// Throws while the transaction cannot be ended; every operation then fails.
void DatabaseImpl::EndUnfinishedTransaction()
{
    if (!unfinished_)
        return;
    Trace(this, TraceMessage, "Откат транзакции");
    unfinished_->Rollback();
    unfinished_.reset();
}

// The connection is replaced or closed: its transactions end with it.
void DatabaseImpl::EndOuterTransaction()
{
    for (TransactionPtr* transaction : {&transaction_, &unfinished_}) {
        if (!*transaction)
            continue;
        try {
            (*transaction)->Rollback();
        } catch (const std::exception& error) {
            TraceReason(TraceError, error);
        }
        transaction->reset();
    }
    ReleaseOuterLock();
}

// Only the thread that holds the mutex for the outer transaction can get here
// while it is held, since every caller holds the mutex itself.
void DatabaseImpl::ReleaseOuterLock()
{
    if (!outerLockHeld_)
        return;
    outerLockHeld_ = false;
    mutex_.unlock();
}

bool DatabaseImpl::ReservedOperation(int, int)
{
    return true;
}

}  // namespace Vaultra
