#pragma once
// Runs into a remote database whose outcome is not known. A write to a SOAP or
// CORBA service that was cut (the program's end, a lost reply) may still be
// carried out by the service later, after the run rolled back, outside any
// transaction: records without their position, or a position without its
// records. The database cannot tell such a write from one of a committed run,
// so the process that made it keeps the knowledge itself, in a file of the
// user data folder: it outlives a restart, and no write to the service, as
// uncertain as the one it tells of, is needed to keep it. A run is put here
// before its first write goes out and taken off once its commit is answered.
// Local databases store records and position in one commit, and need none of
// this.

#include <map>
#include <mutex>
#include <string>

#include <vector>

#include "archiver/ReadPosition.h"
#include "archiver/StoredBefore.h"

namespace ArchiverService {

struct UnsettledRun {
    // The position of the last run whose commit was answered: the records
    // before it are stored, those after it maybe.
    ReadPosition confirmed;
    // The lists of records the runs since then sent.
    std::vector<SentList> sent;
};

class UnsettledRuns {
public:
    // `path`: the file; empty keeps them for the life of the process only.
    explicit UnsettledRuns(std::string path);

    // `database` names the database (UnsettledRuns::DatabaseKey). False when
    // the file cannot be read.
    bool Find(const std::string& database, int sn, bool& found, UnsettledRun& run);
    // False when the file cannot be written.
    bool Put(const std::string& database, int sn, const UnsettledRun& run);
    bool Remove(const std::string& database, int sn);

    // How a database is told apart here: its connection type, server (without
    // a user and password), port and database.
    static std::string DatabaseKey(int connectionType, const std::string& server, int port,
                                   const std::string& database);

private:
    using Key = std::pair<std::string, int>;
    using Runs = std::map<Key, UnsettledRun>;
    // Loads the runs, lets `change` edit them and writes them back when it
    // returns true, all under the file's lock.
    template <class Change>
    bool Update(Change&& change);
    bool Load(Runs& runs) const;
    bool Save(const Runs& runs) const;

    const std::string path_;
    std::mutex mutex_;
    Runs inMemory_;  // without a file
};

}  // namespace ArchiverService
