#include "archiver/StoredBefore.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>

namespace ArchiverService {

using CommonData::DateTime;
using Vaultra::IDatabase;

namespace {

// Records further apart in time than this are looked up apart: the rows
// between them are no business of the run.
const int64_t kLongestGapSeconds = 3600;

int64_t Seconds(const DateTime& time)
{
    // Days since 1970-01-01 in the Gregorian calendar.
    const int64_t month = time.month;
    const int64_t year = int64_t(time.year) - (month <= 2 ? 1 : 0);
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + int64_t(time.day) - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const int64_t days = era * 146097 + dayOfEra - 719468;
    return days * 86400 + int64_t(time.hour) * 3600 + int64_t(time.minute) * 60 + int64_t(time.second);
}

bool FarApart(const DateTime& earlier, const DateTime& later)
{
    return Seconds(later) - Seconds(earlier) > kLongestGapSeconds;
}

// Times as DateTime compares them: to the second.
uint64_t TimeKey(const DateTime& time)
{
    return uint64_t(time.year) << 40 | uint64_t(time.month) << 32 | uint64_t(time.day) << 24 |
           uint64_t(time.hour) << 16 | uint64_t(time.minute) << 8 | uint64_t(time.second);
}

// A value as the database gives it back: every NaN alike, and zero without
// its sign.
uint32_t FloatKey(float value)
{
    if (std::isnan(value))
        return 0x7FC00000u;
    if (value == 0.0f)
        return 0;
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Every field of a record.
auto Key(const CommonData::GPSData& r)
{
    return std::make_tuple(TimeKey(r.Time), r.Speed, r.Direction, FloatKey(r.Longitude), FloatKey(r.Latitude));
}

auto Key(const CommonData::SysData& r)
{
    return std::make_tuple(TimeKey(r.Time), r.Type, r.cData, r.nData, FloatKey(r.fData));
}

auto Key(const CommonData::DieselData& r)
{
    return std::make_tuple(TimeKey(r.Time), r.Number, r.State, r.DRT, r.WorkTime, r.RefrigTemp, r.OilPress, r.OilTemp,
                           r.AirTemp, r.FuelLevel, r.Thermopairs[0], r.Thermopairs[1], r.Thermopairs[2],
                           r.Thermopairs[3], r.Thermopairs[4], r.Thermopairs[5]);
}

auto Key(const CommonData::BitTag& r)
{
    return std::make_tuple(TimeKey(r.Time), r.Number, r.Value);
}

auto Key(const CommonData::ByteTag& r)
{
    return std::make_tuple(TimeKey(r.Time), r.Number, r.Value);
}

auto Key(const CommonData::IntTag& r)
{
    return std::make_tuple(TimeKey(r.Time), r.Number, r.Value);
}

auto Key(const CommonData::FloatTag& r)
{
    return std::make_tuple(TimeKey(r.Time), r.Number, FloatKey(r.Value));
}

template <class Record>
bool Same(const Record& a, const Record& b)
{
    return Key(a) == Key(b);
}

// Diesel records are read by engine; the others all at once.
template <class Record>
int GroupOf(const Record&)
{
    return 0;
}

int GroupOf(const CommonData::DieselData& r)
{
    return r.Number;
}

// The stored rows of the group with `begin` <= time <= `end` (no bound for a
// null one): in storage order (the readers' collision check, which withholds
// rows whose time goes back and tells of them in `collisions`) or in time
// order.
using Collisions = IDatabase::Collisions;

bool ReadRows(IDatabase* db, int sn, int, std::vector<CommonData::GPSData>& rows, const DateTime* begin,
              const DateTime* end, bool storageOrder, Collisions& collisions)
{
    return db->GetGPSDataList(sn, rows, begin, end, storageOrder, collisions);
}

bool ReadRows(IDatabase* db, int sn, int, std::vector<CommonData::SysData>& rows, const DateTime* begin,
              const DateTime* end, bool storageOrder, Collisions& collisions)
{
    return db->GetSysDataList(sn, rows, begin, end, storageOrder, collisions);
}

bool ReadRows(IDatabase* db, int sn, int engine, std::vector<CommonData::DieselData>& rows, const DateTime* begin,
              const DateTime* end, bool storageOrder, Collisions& collisions)
{
    return db->GetDieselDataList(sn, static_cast<unsigned short>(engine), rows, begin, end, storageOrder, collisions);
}

bool ReadRows(IDatabase* db, int sn, int, std::vector<CommonData::BitTag>& rows, const DateTime* begin,
              const DateTime* end, bool storageOrder, Collisions& collisions)
{
    return db->GetBitTagList(sn, -1, rows, begin, end, storageOrder, collisions);
}

bool ReadRows(IDatabase* db, int sn, int, std::vector<CommonData::ByteTag>& rows, const DateTime* begin,
              const DateTime* end, bool storageOrder, Collisions& collisions)
{
    return db->GetByteTagList(sn, -1, rows, begin, end, storageOrder, collisions);
}

bool ReadRows(IDatabase* db, int sn, int, std::vector<CommonData::IntTag>& rows, const DateTime* begin,
              const DateTime* end, bool storageOrder, Collisions& collisions)
{
    return db->GetIntTagList(sn, -1, rows, begin, end, storageOrder, collisions);
}

bool ReadRows(IDatabase* db, int sn, int, std::vector<CommonData::FloatTag>& rows, const DateTime* begin,
              const DateTime* end, bool storageOrder, Collisions& collisions)
{
    return db->GetFloatTagList(sn, -1, rows, begin, end, storageOrder, collisions);
}

// Marks the records of `candidates` that equal a stored row, each row
// standing for one record.
template <class Record>
bool MatchEqualRows(IDatabase* db, int sn, int group, const std::vector<Record>& records,
                    std::vector<size_t> candidates, std::vector<bool>& stored)
{
    const auto byKey = [&records](size_t a, size_t b) { return Key(records[a]) < Key(records[b]); };
    std::sort(candidates.begin(), candidates.end(), byKey);
    std::vector<Record> rows;
    for (size_t from = 0; from < candidates.size();) {
        size_t to = from + 1;
        while (to < candidates.size() && !FarApart(records[candidates[to - 1]].Time, records[candidates[to]].Time))
            ++to;
        std::vector<Record> part;
        Collisions collisions;
        if (!ReadRows(db, sn, group, part, &records[candidates[from]].Time, &records[candidates[to - 1]].Time, false,
                      collisions))
            return false;
        rows.insert(rows.end(), part.begin(), part.end());
        from = to;
    }
    std::sort(rows.begin(), rows.end(), [](const Record& a, const Record& b) { return Key(a) < Key(b); });
    size_t row = 0;
    for (size_t candidate : candidates) {
        while (row < rows.size() && Key(rows[row]) < Key(records[candidate]))
            ++row;
        if (row == rows.size())
            break;
        if (Same(rows[row], records[candidate])) {
            stored[candidate] = true;
            ++row;
        }
    }
    return true;
}

// How many of pattern[0..n) the rows end with: the longest end of `rows` that
// is a start of the pattern (Knuth-Morris-Pratt).
template <class Record>
size_t RepeatedStart(const std::vector<Record>& rows, const std::vector<Record>& records,
                     const std::vector<size_t>& pattern, size_t from, size_t to)
{
    const size_t n = to - from;
    const auto at = [&](size_t i) -> const Record& { return records[pattern[from + i]]; };
    std::vector<size_t> fallback(n, 0);
    for (size_t i = 1, k = 0; i < n; ++i) {
        while (k > 0 && !Same(at(i), at(k)))
            k = fallback[k - 1];
        if (Same(at(i), at(k)))
            ++k;
        fallback[i] = k;
    }
    size_t matched = 0;
    for (const Record& row : rows) {
        while (matched > 0 && (matched == n || !Same(row, at(matched))))
            matched = fallback[matched - 1];
        if (matched < n && Same(row, at(matched)))
            ++matched;
    }
    return matched;
}

// Marks the first records of `newer`, at most `atMost`, that repeat in order
// the last rows stored of the group: what runs whose outcome is unknown sent
// and the service carried out all the same. The rows read are all those from
// the earliest time of those records on, in storage order: the rows that end
// them end the group's rows, unless one whose time goes back was withheld
// (it may have been stored after them), and then none is taken for stored.
template <class Record>
bool MatchRepeatedTail(IDatabase* db, int sn, int group, const std::vector<Record>& records,
                       const std::vector<size_t>& newer, size_t atMost, std::vector<bool>& stored)
{
    const size_t n = std::min(atMost, newer.size());
    if (n == 0)
        return true;
    const DateTime* earliest = &records[newer[0]].Time;
    for (size_t i = 1; i < n; ++i) {
        if (records[newer[i]].Time < *earliest)
            earliest = &records[newer[i]].Time;
    }
    std::vector<Record> rows;
    Collisions collisions;
    if (!ReadRows(db, sn, group, rows, earliest, nullptr, true, collisions))
        return false;
    if (!collisions.empty())
        return true;
    const size_t repeated = RepeatedStart(rows, records, newer, 0, n);
    for (size_t i = 0; i < repeated; ++i)
        stored[newer[i]] = true;
    return true;
}

}  // namespace

template <class Record>
bool DropStoredBefore(IDatabase* database, int sn, std::vector<Record>& records, size_t older, size_t repeatedAtMost,
                      size_t& dropped)
{
    dropped = 0;
    older = std::min(older, records.size());
    std::map<int, std::vector<size_t>> groups;
    for (size_t i = 0; i < records.size(); ++i)
        groups[GroupOf(records[i])].push_back(i);
    std::vector<bool> stored(records.size(), false);
    for (const auto& group : groups) {
        const std::vector<size_t>& indices = group.second;
        const auto firstNewer = std::lower_bound(indices.begin(), indices.end(), older);
        if (!MatchEqualRows(database, sn, group.first, records, std::vector<size_t>(indices.begin(), firstNewer),
                            stored) ||
            !MatchRepeatedTail(database, sn, group.first, records, std::vector<size_t>(firstNewer, indices.end()),
                               repeatedAtMost, stored))
            return false;
    }
    size_t kept = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        if (!stored[i])
            records[kept++] = records[i];
    }
    dropped = records.size() - kept;
    records.resize(kept);
    return true;
}

template bool DropStoredBefore(IDatabase*, int, std::vector<CommonData::GPSData>&, size_t, size_t, size_t&);
template bool DropStoredBefore(IDatabase*, int, std::vector<CommonData::SysData>&, size_t, size_t, size_t&);
template bool DropStoredBefore(IDatabase*, int, std::vector<CommonData::DieselData>&, size_t, size_t, size_t&);
template bool DropStoredBefore(IDatabase*, int, std::vector<CommonData::BitTag>&, size_t, size_t, size_t&);
template bool DropStoredBefore(IDatabase*, int, std::vector<CommonData::ByteTag>&, size_t, size_t, size_t&);
template bool DropStoredBefore(IDatabase*, int, std::vector<CommonData::IntTag>&, size_t, size_t, size_t&);
template bool DropStoredBefore(IDatabase*, int, std::vector<CommonData::FloatTag>&, size_t, size_t, size_t&);

}  // namespace ArchiverService
