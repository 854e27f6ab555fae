#pragma once
// Copies a device's records of one table into another database, taking only
// what the destination does not hold yet: for each part of the table (each
// engine of table Diesel apart) the source's records from the destination's
// latest time in that part on, less the records the destination holds at
// exactly that time. Running it twice copies nothing the second time.
// Records the destination lacks from before its latest time stay uncopied.

#include <algorithm>
#include <vector>

#include "database/IDatabase.h"
#include "database/replication/WideningWindows.h"

namespace Vaultra {
namespace Replication {

struct TimeRange {
    CommonData::DateTime begin;
    CommonData::DateTime end;
};

// The destination's records of one part at its latest time there, searched
// for back from the latest time of the whole table; none when the part is
// empty. False when a read fails.
template <class Table>
bool ReadLatestHeld(IDatabase& dest, int sn, int part, const TimeRange& destRange,
                    std::vector<typename Table::Record>& held)
{
    WideningWindows windows(destRange.begin, destRange.end);
    const CommonData::DateTime* begin = nullptr;
    while (windows.Next(begin)) {
        std::vector<typename Table::Record> records;
        if (!Table::Read(dest, sn, part, records, begin, &destRange.end))
            return false;
        if (records.empty())
            continue;
        // In time order: the last record is the latest.
        const CommonData::DateTime latest = records.back().Time;
        for (const auto& record : records)
            if (record.Time == latest)
                held.push_back(record);
        return true;
    }
    return true;
}

// Each held record cancels one equal record read from the source.
template <class Table>
void DropHeld(std::vector<typename Table::Record>& records, const std::vector<typename Table::Record>& held)
{
    for (const auto& heldRecord : held) {
        auto same = std::find_if(records.begin(), records.end(),
                                 [&](const typename Table::Record& record) { return Table::Same(record, heldRecord); });
        if (same != records.end())
            records.erase(same);
    }
}

template <class Table>
bool CopyPart(IDatabase& source, IDatabase& dest, int sn, int part, const TimeRange& sourceRange,
              const TimeRange* destRange)
{
    std::vector<typename Table::Record> held;
    if (destRange && !ReadLatestHeld<Table>(dest, sn, part, *destRange, held))
        return false;
    const CommonData::DateTime* from = held.empty() ? nullptr : &held.front().Time;
    if (from && sourceRange.end < *from)
        return true;  // the destination is ahead of the source
    std::vector<typename Table::Record> records;
    if (!Table::Read(source, sn, part, records, from, from ? &sourceRange.end : nullptr))
        return false;
    DropHeld<Table>(records, held);
    return records.empty() || Table::Add(dest, sn, records);
}

// A table the source holds no records of for the device is left alone.
// Every part is copied, also after one failed; false when any failed.
template <class Table>
bool CopyNewRecords(IDatabase& source, IDatabase& dest, int sn)
{
    TimeRange sourceRange;
    if (!source.GetDataTimeRange(sn, Table::table, &sourceRange.begin, &sourceRange.end))
        return true;
    TimeRange destRange;
    const bool destHolds = dest.GetDataTimeRange(sn, Table::table, &destRange.begin, &destRange.end);
    bool copied = true;
    for (int part : Table::Parts(source, sn))
        copied = CopyPart<Table>(source, dest, sn, part, sourceRange, destHolds ? &destRange : nullptr) && copied;
    return copied;
}

}  // namespace Replication
}  // namespace Vaultra
