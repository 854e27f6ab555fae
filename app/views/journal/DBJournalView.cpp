#include "app/views/journal/DBJournalView.h"

#include <optional>

#include "app/views/ReadFailure.h"
#include "app/views/journal/JournalTypeNames.h"

namespace {

// Every tag number at once.
const int EveryTag = -1;

// The last moment the loggers' time word holds: no logger's clock is set
// there, so a read of it finds no record, or fails.
const CommonData::DateTime NoRecordTime = CommonData::MakeDateTime(2063, 12, 31, 23, 59, 59);

// A record list read of the database: serial, the kind's key (engine or tag
// number) if it has one, records, range, collision check.
template <typename Record, typename... Key>
using ListRead = bool (Vaultra::IDatabase::*)(int, Key..., std::vector<Record>&, const CommonData::DateTime*,
                                              const CommonData::DateTime*, bool, Vaultra::IDatabase::Collisions&);

// Keeps a parameter out of template deduction: the read is matched to the
// records and keys given, which picks the vector form of an overloaded read.
template <typename T>
struct Given {
    using Type = T;
};

// Where and within what a record list is read, taken from the view when the
// read is made: a read on a thread of its own keeps it (the database too),
// whatever the view is given meanwhile.
struct ListSource {
    Common::InterfacePtr<Vaultra::IDatabase> db;
    int serial = 0;
    // Empty for an open end.
    std::optional<CommonData::DateTime> from;
    std::optional<CommonData::DateTime> to;

    // The object's records within the bounds, without the collision check:
    // every record, in time order.
    template <typename Record, typename... Key>
    bool read(typename Given<ListRead<Record, Key...>>::Type list, std::vector<Record>& out, Key... key) const
    {
        if (!db)
            return true;
        Vaultra::IDatabase::Collisions collisions;
        return (db.Get()->*list)(serial, key..., out, from ? &*from : nullptr, to ? &*to : nullptr, false, collisions);
    }

    // A read of the records at one moment that no record bears.
    template <typename Record, typename... Key>
    bool readsAtAll(typename Given<ListRead<Record, Key...>>::Type list, Key... key) const
    {
        ListSource nowhere{db, serial, NoRecordTime, NoRecordTime};
        std::vector<Record> records;
        return nowhere.read<Record, Key...>(list, records, key...);
    }

    // One kind's records (diesel: of `engine`; tags: every number).
    bool readKind(int kind, int engine, JournalRecords& out) const
    {
        using Vaultra::IDatabase;
        switch (kind) {
        case GpsJournal:
            return read(&IDatabase::GetGPSDataList, out.emplace<std::vector<CommonData::GPSData>>());
        case DieselJournal:
            return read(&IDatabase::GetDieselDataList, out.emplace<std::vector<CommonData::DieselData>>(),
                        static_cast<unsigned short>(engine));
        case SysJournal:
            return read(&IDatabase::GetSysDataList, out.emplace<std::vector<CommonData::SysData>>());
        case BitTagJournal:
            return read(&IDatabase::GetBitTagList, out.emplace<std::vector<CommonData::BitTag>>(), EveryTag);
        case ByteTagJournal:
            return read(&IDatabase::GetByteTagList, out.emplace<std::vector<CommonData::ByteTag>>(), EveryTag);
        case IntTagJournal:
            return read(&IDatabase::GetIntTagList, out.emplace<std::vector<CommonData::IntTag>>(), EveryTag);
        case FloatTagJournal:
            return read(&IDatabase::GetFloatTagList, out.emplace<std::vector<CommonData::FloatTag>>(), EveryTag);
        default:
            return true;
        }
    }
};

// The view's object's records within its range when it is in force, all
// records otherwise.
ListSource listSource(const DBJournalView& view)
{
    ListSource source{view.database(), view.objectId(), std::nullopt, std::nullopt};
    if (view.useRange()) {
        source.from = view.begin();
        source.to = view.end();
    }
    return source;
}

}  // namespace

DBJournalView::DBJournalView(QWidget* parent) : JournalView(parent) {}

JournalView::RecordRead DBJournalView::recordRead(int kind, int engine)
{
    return
        [source = listSource(*this), kind, engine](JournalRecords& out) { return source.readKind(kind, engine, out); };
}

bool DBJournalView::GetGPSDataList(std::vector<CommonData::GPSData>& out)
{
    return listSource(*this).read(&Vaultra::IDatabase::GetGPSDataList, out);
}

bool DBJournalView::GetSysDataList(std::vector<CommonData::SysData>& out)
{
    return listSource(*this).read(&Vaultra::IDatabase::GetSysDataList, out);
}

bool DBJournalView::GetDieselDataList(std::vector<CommonData::DieselData>& out, int number)
{
    return listSource(*this).read(&Vaultra::IDatabase::GetDieselDataList, out, static_cast<unsigned short>(number));
}

bool DBJournalView::GetBitTagList(std::vector<CommonData::BitTag>& out, int number)
{
    return listSource(*this).read(&Vaultra::IDatabase::GetBitTagList, out, number);
}

bool DBJournalView::GetByteTagList(std::vector<CommonData::ByteTag>& out, int number)
{
    return listSource(*this).read(&Vaultra::IDatabase::GetByteTagList, out, number);
}

bool DBJournalView::GetIntTagList(std::vector<CommonData::IntTag>& out, int number)
{
    return listSource(*this).read(&Vaultra::IDatabase::GetIntTagList, out, number);
}

bool DBJournalView::GetFloatTagList(std::vector<CommonData::FloatTag>& out, int number)
{
    return listSource(*this).read(&Vaultra::IDatabase::GetFloatTagList, out, number);
}

bool DBJournalView::readPosition(bool (Vaultra::IDatabase::*get)(int, int&), int& value)
{
    value = 0;
    return !database() || (database()->*get)(objectId(), value);
}

bool DBJournalView::GetFramePtr(int& value)
{
    return readPosition(&Vaultra::IDatabase::GetFramePtr, value);
}

bool DBJournalView::GetSessionID(int& value)
{
    return readPosition(&Vaultra::IDatabase::GetSessionID, value);
}

bool DBJournalView::GetRotationCount(int& value)
{
    return readPosition(&Vaultra::IDatabase::GetRotationCount, value);
}

bool DBJournalView::kindReadable(enTableType table, int number)
{
    using Vaultra::IDatabase;
    switch (table) {
    case tabGPS:
        return listSource(*this).readsAtAll<CommonData::GPSData>(&IDatabase::GetGPSDataList);
    case tabSys:
        return listSource(*this).readsAtAll<CommonData::SysData>(&IDatabase::GetSysDataList);
    case tabDiesel:
        return listSource(*this).readsAtAll<CommonData::DieselData>(&IDatabase::GetDieselDataList,
                                                                    static_cast<unsigned short>(number));
    case tabBitTag:
        return listSource(*this).readsAtAll<CommonData::BitTag>(&IDatabase::GetBitTagList, EveryTag);
    case tabByteTag:
        return listSource(*this).readsAtAll<CommonData::ByteTag>(&IDatabase::GetByteTagList, EveryTag);
    case tabIntTag:
        return listSource(*this).readsAtAll<CommonData::IntTag>(&IDatabase::GetIntTagList, EveryTag);
    case tabFloatTag:
        return listSource(*this).readsAtAll<CommonData::FloatTag>(&IDatabase::GetFloatTagList, EveryTag);
    default:
        return false;
    }
}

bool DBJournalView::kindExists(enTableType table, int number, bool& found)
{
    found = false;
    Vaultra::IDatabase* db = database();
    if (!db)
        return true;
    found = db->TableDataExist(table, objectId(), static_cast<unsigned short>(number), 0);
    return found || kindReadable(table, number);
}

bool DBJournalView::GPSDataExist(bool& exists)
{
    return kindExists(tabGPS, 0, exists);
}

bool DBJournalView::SysDataExist(bool& exists)
{
    return kindExists(tabSys, 0, exists);
}

bool DBJournalView::DieselDataExist(int number, bool& exists)
{
    return kindExists(tabDiesel, number, exists);
}

bool DBJournalView::BitTagDataExist(bool& exists)
{
    return kindExists(tabBitTag, 0, exists);
}

bool DBJournalView::ByteTagDataExist(bool& exists)
{
    return kindExists(tabByteTag, 0, exists);
}

bool DBJournalView::IntTagDataExist(bool& exists)
{
    return kindExists(tabIntTag, 0, exists);
}

bool DBJournalView::FloatTagDataExist(bool& exists)
{
    return kindExists(tabFloatTag, 0, exists);
}

bool DBJournalView::GetDieselNumbers(std::list<unsigned char>& out)
{
    out.clear();
    Vaultra::IDatabase* db = database();
    if (!db)
        return true;
    db->GetDieselNumbers(objectId(), out);
    // A list that could not be read is as empty as an object's without engines.
    return !out.empty() || kindReadable(tabDiesel, 0);
}

QString DBJournalView::readFailureText()
{
    return database() ? ::readFailureText(*database()) : QString();
}
