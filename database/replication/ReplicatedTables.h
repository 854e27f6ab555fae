#pragma once
// The seven record tables as replication sees them through IDatabase: the
// parts a device's rows are read in (every tag number at once, each engine of
// table Diesel apart), how a part is read in time order and appended, and
// when two records are the same record.

#include <cmath>
#include <list>
#include <vector>

#include "database/IDatabase.h"

namespace Vaultra {
namespace Replication {

using CommonData::DateTime;

// NaN is stored and read back like any other value, so it matches itself.
inline bool SameValue(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

template <class Value>
bool SameValue(const Value& a, const Value& b)
{
    return a == b;
}

// Tables read whole: one part, whose number the readers do not look at.
struct WholeTable {
    static std::vector<int> Parts(IDatabase&, int) { return {0}; }
};

struct GPS : WholeTable {
    using Record = CommonData::GPSData;
    static constexpr enTableType table = tabGPS;
    static bool Read(IDatabase& db, int sn, int, std::vector<Record>& records, const DateTime* begin,
                     const DateTime* end)
    {
        IDatabase::Collisions unused;
        return db.GetGPSDataList(sn, records, begin, end, false, unused);
    }
    static bool Add(IDatabase& db, int sn, const std::vector<Record>& records)
    {
        return db.AddGPSDataList(sn, records);
    }
    static bool Same(const Record& a, const Record& b)
    {
        return a.Time == b.Time && a.Speed == b.Speed && a.Direction == b.Direction &&
               SameValue(a.Latitude, b.Latitude) && SameValue(a.Longitude, b.Longitude);
    }
};

struct Sys : WholeTable {
    using Record = CommonData::SysData;
    static constexpr enTableType table = tabSys;
    static bool Read(IDatabase& db, int sn, int, std::vector<Record>& records, const DateTime* begin,
                     const DateTime* end)
    {
        IDatabase::Collisions unused;
        return db.GetSysDataList(sn, records, begin, end, false, unused);
    }
    static bool Add(IDatabase& db, int sn, const std::vector<Record>& records)
    {
        return db.AddSysDataList(sn, records);
    }
    static bool Same(const Record& a, const Record& b)
    {
        return a.Time == b.Time && a.Type == b.Type && a.cData == b.cData && a.nData == b.nData &&
               SameValue(a.fData, b.fData);
    }
};

// One part per engine number the source lists.
struct Diesel {
    using Record = CommonData::DieselData;
    static constexpr enTableType table = tabDiesel;
    static std::vector<int> Parts(IDatabase& source, int sn)
    {
        std::list<unsigned char> engines;
        source.GetDieselNumbers(sn, engines);
        return std::vector<int>(engines.begin(), engines.end());
    }
    static bool Read(IDatabase& db, int sn, int engine, std::vector<Record>& records, const DateTime* begin,
                     const DateTime* end)
    {
        IDatabase::Collisions unused;
        return db.GetDieselDataList(sn, static_cast<unsigned short>(engine & 0xFF), records, begin, end, false,
                                    unused);
    }
    static bool Add(IDatabase& db, int sn, const std::vector<Record>& records)
    {
        return db.AddDieselDataList(sn, records);
    }
    static bool Same(const Record& a, const Record& b)
    {
        for (int i = 0; i < 6; ++i)
            if (a.Thermopairs[i] != b.Thermopairs[i])
                return false;
        return a.Time == b.Time && a.Number == b.Number && a.State == b.State && a.DRT == b.DRT &&
               a.WorkTime == b.WorkTime && a.RefrigTemp == b.RefrigTemp && a.OilPress == b.OilPress &&
               a.OilTemp == b.OilTemp && a.AirTemp == b.AirTemp && a.FuelLevel == b.FuelLevel;
    }
};

// Every tag number in one part (-1: all tags).
template <class Tag, enTableType tableType,
          bool (IDatabase::*read)(int, int, std::vector<Tag>&, const DateTime*, const DateTime*, bool,
                                  IDatabase::Collisions&),
          bool (IDatabase::*add)(int, const std::vector<Tag>&)>
struct TagTable {
    using Record = Tag;
    static constexpr enTableType table = tableType;
    static std::vector<int> Parts(IDatabase&, int) { return {-1}; }
    static bool Read(IDatabase& db, int sn, int number, std::vector<Record>& records, const DateTime* begin,
                     const DateTime* end)
    {
        IDatabase::Collisions unused;
        return (db.*read)(sn, number, records, begin, end, false, unused);
    }
    static bool Add(IDatabase& db, int sn, const std::vector<Record>& records) { return (db.*add)(sn, records); }
    static bool Same(const Record& a, const Record& b)
    {
        return a.Time == b.Time && a.Number == b.Number && SameValue(a.Value, b.Value);
    }
};

using BitTag = TagTable<CommonData::BitTag, tabBitTag, &IDatabase::GetBitTagList, &IDatabase::AddBitTagList>;
using ByteTag = TagTable<CommonData::ByteTag, tabByteTag, &IDatabase::GetByteTagList, &IDatabase::AddByteTagList>;
using IntTag = TagTable<CommonData::IntTag, tabIntTag, &IDatabase::GetIntTagList, &IDatabase::AddIntTagList>;
using FloatTag =
    TagTable<CommonData::FloatTag, tabFloatTag, &IDatabase::GetFloatTagList, &IDatabase::AddFloatTagList>;

}  // namespace Replication
}  // namespace Vaultra
