#pragma once
// The desktop program's one database connection: the instance open now, the
// settings it was opened with, and the opening and closing of it. Whoever
// works on the database asks here when starting, so nobody goes on with a
// connection the operator has closed or replaced.

#include <QObject>
#include <QString>
#include <set>
#include <string>

#include "archiver/IArchiver.h"
#include "common/InterfacePtr.h"
#include "database/IDatabase.h"

class CurrentDatabase : public QObject {
    Q_OBJECT

public:
    // `programFolder` holds the template database "Archiver.fdb".
    CurrentDatabase(const QString& programFolder, QObject* parent);
    ~CurrentDatabase() override;

    bool isOpen() const { return bool(instance_); }
    // The open instance; empty while closed.
    Common::InterfacePtr<Vaultra::IDatabase> instance() const { return instance_; }
    // What the open instance was opened with, password and database path
    // included: what the archiver is handed, so that it stores where the
    // program reads.
    const DatabaseSettings& settings() const { return settings_; }
    // Whether the open database keeps object groups: the remote services keep
    // none, and answer every question about groups with a failure.
    bool keepsGroups() const { return isOpen() && settings_.connectionType == ArchiverService::connectionLocal; }

    // Closes the open database, then opens the one the stored settings name
    // now. The run's first opening prepares the local database file (a user
    // copy or the template, else a new empty database); later openings report
    // a local file that has gone instead of putting an empty one in its place.
    // False, with the reason in failure(), when nothing could be opened.
    bool open();
    // Lets the open database go, after aboutToClose() has stopped its users.
    void close();
    // Why the last open() failed, as the operator is told.
    QString failure() const { return failure_; }
    // Whether the last open() failed while the calling thread was asked to
    // stop (Vaultra::WaitStop): the connect may have been ended by that, not
    // refused, and there is nothing to tell.
    bool stopped() const { return stopped_; }

signals:
    // The open instance is about to go: whoever uses it stops now.
    void aboutToClose();
    // An open() or close() has ended, whatever its outcome.
    void changed();

private:
    // Announces the end and disconnects the open instance, which leaves the
    // database library's registry, so that a later opening connects afresh.
    void release();
    // Whether the local database file of `settings` (if it names one) may be
    // opened, and whether it may be created; false (failure() set) when a
    // file this run has had is gone.
    bool localFileReady(const DatabaseSettings& settings, bool& createIfMissing);
    // Why nothing could be opened with `wanted`, as far as can be told
    // afterwards; `cause` is the database library's reason for its refusal.
    static QString refusalReason(const DatabaseSettings& wanted, const std::string& cause);

    QString programFolder_;
    Common::InterfacePtr<Vaultra::IDatabase> instance_;
    DatabaseSettings settings_;
    QString failure_;
    bool stopped_ = false;
    // The common folder was prepared (on the first opening).
    bool prepared_ = false;
    // The local database files this run has had.
    std::set<std::string> localFilesSeen_;
};
