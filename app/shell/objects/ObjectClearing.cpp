#include "app/shell/objects/ObjectClearing.h"

#include <list>
#include <vector>

#include "database/ScopedTransaction.h"

namespace {

using Vaultra::IDatabase;

// Journal records carry 8-bit engine numbers.
const int kHighestEngine = 255;
// A negative tag number reads every tag.
const int kEveryTag = -1;

struct PositionField {
    bool (IDatabase::*get)(int, int&);
    void (IDatabase::*set)(int, int);
};

const PositionField kPositionFields[] = {
    {&IDatabase::GetFramePtr, &IDatabase::SetFramePtr},
    {&IDatabase::GetRotationCount, &IDatabase::SetRotationCount},
    {&IDatabase::GetSessionID, &IDatabase::SetSessionID},
};

// True when `read` answered and delivered no record: an empty list alone is
// also what a failed read leaves.
template <class Record, class Read>
bool readsNone(Read&& read)
{
    std::vector<Record> records;
    IDatabase::Collisions collisions;
    return read(records, collisions) && records.empty();
}

template <class Tag>
using TagReader = bool (IDatabase::*)(int, int, std::vector<Tag>&, const IDatabase::DateTime*,
                                      const IDatabase::DateTime*, bool, IDatabase::Collisions&);

// True when the object is known to hold no tag of the reader's kind.
template <class Tag>
bool noTags(IDatabase& database, int serial, TagReader<Tag> read)
{
    return readsNone<Tag>([&](auto& records, auto& collisions) {
        return (database.*read)(serial, kEveryTag, records, nullptr, nullptr, false, collisions);
    });
}

// The deletions, each of which must succeed. The engine list gives no result
// of its own: one that could not be read, or that missed an engine, shows in
// what is left.
bool deleteRecords(IDatabase& database, int serial)
{
    std::list<unsigned char> engines;
    database.GetDieselNumbers(serial, engines);
    for (unsigned char engine : engines) {
        if (!database.ClearTable(tabDiesel, serial, engine, 0, nullptr, nullptr))
            return false;
    }
    for (enTableType table : {tabGPS, tabSys, tabBitTag, tabByteTag, tabIntTag, tabFloatTag}) {
        if (!database.ClearTable(table, serial, 0, 0, nullptr, nullptr))
            return false;
    }
    return true;
}

// Whether the object is known to hold no record: every table read without
// failure and found empty. Counts of rows or engines cannot tell a failed
// read from none (and a remote count of engines is always 0). Diesel records
// are read engine by engine; rows that no engine reads (numbered otherwise,
// or not at all) still show in the table's time range.
bool nothingLeft(IDatabase& database, int serial)
{
    for (int engine = 0; engine <= kHighestEngine; ++engine) {
        const bool none = readsNone<CommonData::DieselData>([&](auto& records, auto& collisions) {
            return database.GetDieselDataList(serial, static_cast<unsigned short>(engine), records, nullptr, nullptr,
                                              false, collisions);
        });
        if (!none)
            return false;
    }
    CommonData::DateTime first;
    CommonData::DateTime last;
    if (database.GetDataTimeRange(serial, tabDiesel, &first, &last))
        return false;
    const bool noGPS = readsNone<CommonData::GPSData>([&](auto& records, auto& collisions) {
        return database.GetGPSDataList(serial, records, nullptr, nullptr, false, collisions);
    });
    const bool noSys = readsNone<CommonData::SysData>([&](auto& records, auto& collisions) {
        return database.GetSysDataList(serial, records, nullptr, nullptr, false, collisions);
    });
    if (!noGPS || !noSys)
        return false;
    return noTags(database, serial, &IDatabase::GetBitTagList) &&
           noTags(database, serial, &IDatabase::GetByteTagList) &&
           noTags(database, serial, &IDatabase::GetIntTagList) && noTags(database, serial, &IDatabase::GetFloatTagList);
}

void resetPosition(IDatabase& database, int serial)
{
    for (const PositionField& field : kPositionFields)
        (database.*field.set)(serial, 0);
}

// Whether the read position is found at the start; false also when it cannot
// be read.
bool positionAtStart(IDatabase& database, int serial)
{
    for (const PositionField& field : kPositionFields) {
        int value = 0;
        if (!(database.*field.get)(serial, value) || value != 0)
            return false;
    }
    return true;
}

}  // namespace

bool clearObjectRecords(IDatabase& database, int serial)
{
    try {
        {
            Vaultra::ScopedTransaction transaction(&database);
            // Outside a transaction each deletion would stay, whatever became
            // of the ones after it.
            if (!transaction.Started() || !deleteRecords(database, serial) || !nothingLeft(database, serial))
                return false;
            // The read position goes back to the start only when nothing is
            // left: records still stored would otherwise be read and stored
            // again. Its writes report nothing: they are read back before the
            // commit.
            resetPosition(database, serial);
            if (!positionAtStart(database, serial) || !transaction.Commit())
                return false;
        }
        // A commit's word is no proof: a service may answer it done and keep
        // nothing. A transaction begun after it sees only what was committed.
        Vaultra::ScopedTransaction check(&database);
        return check.Started() && positionAtStart(database, serial);
    } catch (...) {
        return false;
    }
}
