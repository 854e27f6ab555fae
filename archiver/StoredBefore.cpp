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

// A record's fingerprint, from every field; a list's is the sum of its
// records', whatever their order.
template <class Record>
uint64_t HashOf(const Record& record)
{
    uint64_t hash = 14695981039346656037ull;
    const auto add = [&hash](uint64_t value) {
        for (int i = 0; i < 8; ++i) {
            hash ^= (value >> (8 * i)) & 0xFF;
            hash *= 1099511628211ull;
        }
    };
    std::apply([&add](auto... field) { (add(uint64_t(int64_t(field))), ...); }, Key(record));
    return hash;
}

template <class Record>
uint64_t HashOf(const std::vector<Record>& records)
{
    uint64_t sum = 0;
    for (const Record& record : records)
        sum += HashOf(record);
    return sum;
}

DateTime FromSeconds(int64_t seconds)
{
    // The civil date of a day since 1970-01-01: the inverse of Seconds.
    const int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
    const int64_t inDay = seconds - days * 86400;
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t dayOfEra = z - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    DateTime time;
    time.day = uint8_t(dayOfYear - (153 * mp + 2) / 5 + 1);
    time.month = uint8_t(mp < 10 ? mp + 3 : mp - 9);
    time.year = uint16_t(yearOfEra + era * 400 + (time.month <= 2 ? 1 : 0));
    time.hour = uint8_t(inDay / 3600);
    time.minute = uint8_t(inDay / 60 % 60);
    time.second = uint8_t(inDay % 60);
    return time;
}

// The rows of the group at the times of `list`.
template <class Record>
bool ReadWindow(IDatabase* db, int sn, int group, const SentList& list, std::vector<Record>& rows)
{
    const DateTime from = FromSeconds(list.earliest);
    const DateTime to = FromSeconds(list.latest);
    Collisions collisions;
    return ReadRows(db, sn, group, rows, &from, &to, false, collisions);
}

// Marks records of `newer` that rows of the lists `sent` (this group's) are,
// when the rows show such a list landed: at its times there are the rows
// that were there before it was sent and its own. Each row stands for one
// record, and no more records are taken for a list than it held.
template <class Record>
bool MatchLandedLists(IDatabase* db, int sn, int group, const std::vector<Record>& records,
                      const std::vector<size_t>& newer, const std::vector<SentList>& sent, std::vector<bool>& stored)
{
    for (const SentList& list : sent) {
        if (newer.empty() || list.count == 0)
            continue;
        std::vector<Record> rows;
        if (!ReadWindow(db, sn, group, list, rows))
            return false;
        if (rows.size() != list.before + list.count || HashOf(rows) != list.beforeHash + list.hash)
            continue;
        std::vector<size_t> candidates;
        for (size_t index : newer) {
            if (!stored[index])
                candidates.push_back(index);
        }
        const auto byKey = [&records](size_t a, size_t b) { return Key(records[a]) < Key(records[b]); };
        std::sort(candidates.begin(), candidates.end(), byKey);
        std::sort(rows.begin(), rows.end(), [](const Record& a, const Record& b) { return Key(a) < Key(b); });
        size_t row = 0;
        size_t taken = 0;
        for (size_t candidate : candidates) {
            while (row < rows.size() && Key(rows[row]) < Key(records[candidate]))
                ++row;
            if (row == rows.size() || taken == list.count)
                break;
            if (Same(rows[row], records[candidate])) {
                stored[candidate] = true;
                ++row;
                ++taken;
            }
        }
    }
    return true;
}

}  // namespace

template <class Record>
bool DropStoredBefore(IDatabase* database, int sn, int table, std::vector<Record>& records, size_t older,
                      const std::vector<SentList>& unknown, int run, std::vector<SentList>* sending, size_t& dropped)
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
        std::vector<SentList> sent;
        for (const SentList& list : unknown) {
            if (list.table == table && list.group == group.first)
                sent.push_back(list);
        }
        if (!MatchEqualRows(database, sn, group.first, records, std::vector<size_t>(indices.begin(), firstNewer),
                            stored) ||
            !MatchLandedLists(database, sn, group.first, records, std::vector<size_t>(firstNewer, indices.end()), sent,
                              stored))
            return false;
    }
    std::map<int, std::vector<Record>> kept;
    for (size_t i = 0; i < records.size(); ++i) {
        if (!stored[i])
            kept[GroupOf(records[i])].push_back(records[i]);
    }
    // What is to be sent, told by what is at its times now.
    std::vector<SentList> lists;
    for (const auto& group : kept) {
        if (!sending)
            break;
        SentList list;
        list.run = run;
        list.table = table;
        list.group = group.first;
        list.count = group.second.size();
        list.hash = HashOf(group.second);
        list.earliest = list.latest = Seconds(group.second.front().Time);
        for (const Record& record : group.second) {
            list.earliest = std::min(list.earliest, Seconds(record.Time));
            list.latest = std::max(list.latest, Seconds(record.Time));
        }
        std::vector<Record> rows;
        if (!ReadWindow(database, sn, group.first, list, rows))
            return false;
        list.before = rows.size();
        list.beforeHash = HashOf(rows);
        lists.push_back(list);
    }
    if (sending)
        sending->insert(sending->end(), lists.begin(), lists.end());
    size_t count = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        if (!stored[i])
            records[count++] = records[i];
    }
    dropped = records.size() - count;
    records.resize(count);
    return true;
}

template bool DropStoredBefore(IDatabase*, int, int, std::vector<CommonData::GPSData>&, size_t,
                               const std::vector<SentList>&, int, std::vector<SentList>*, size_t&);
template bool DropStoredBefore(IDatabase*, int, int, std::vector<CommonData::SysData>&, size_t,
                               const std::vector<SentList>&, int, std::vector<SentList>*, size_t&);
template bool DropStoredBefore(IDatabase*, int, int, std::vector<CommonData::DieselData>&, size_t,
                               const std::vector<SentList>&, int, std::vector<SentList>*, size_t&);
template bool DropStoredBefore(IDatabase*, int, int, std::vector<CommonData::BitTag>&, size_t,
                               const std::vector<SentList>&, int, std::vector<SentList>*, size_t&);
template bool DropStoredBefore(IDatabase*, int, int, std::vector<CommonData::ByteTag>&, size_t,
                               const std::vector<SentList>&, int, std::vector<SentList>*, size_t&);
template bool DropStoredBefore(IDatabase*, int, int, std::vector<CommonData::IntTag>&, size_t,
                               const std::vector<SentList>&, int, std::vector<SentList>*, size_t&);
template bool DropStoredBefore(IDatabase*, int, int, std::vector<CommonData::FloatTag>&, size_t,
                               const std::vector<SentList>&, int, std::vector<SentList>*, size_t&);

}  // namespace ArchiverService
